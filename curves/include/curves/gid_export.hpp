#pragma once
// File > Export > "Results to GID": the loaded step as a GiD post-processing pair beside its result file
// (`<stem>post.msh` and `<stem>post.res`, `<stem>` the result path up to and including its last ".").

#include <string>

#include "core/result_step.hpp"
#include "formats/gid_post.hpp"

namespace curves {

inline constexpr const char* gid_export_title = "Results to GID";

// The pair's content from the loaded step; a neutral step's element values are averaged to the nodes.
formats::gid_post::GidContent gid_content_of(const core::ResultStepFields& r, const std::string& result_path);

// The whole export: no question, no message on success; a step too large for the fields or a file that
// cannot be written gives one box.
void export_gid_results(const core::ResultStepFields& r, const std::string& result_path);

}  // namespace curves
