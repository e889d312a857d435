#pragma once
// Message boxes and file choosers: the only modal windows.
#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum BoxButtons : int { bb_ok = 0, bb_yes_no = 3 };
enum BoxIcon : int { bi_none = 0, bi_stop = 1, bi_question = 2, bi_exclamation = 3, bi_information = 4 };

// A box text with the cause on a line of its own below it; the text alone when there is no cause.
inline std::string with_cause(std::string text, std::string_view cause) {
  if (!cause.empty()) (text += "\r\n") += cause;
  return text;
}

// Modal; returns 1 for OK/Yes, 2 for No (also for the close box of a Yes/No box). CR LF and LF both break lines.
int message_box(int buttons, int icon, std::string_view text, std::string_view title, int default_button = 1);

enum class FolderRule { make_current, keep };

// Filters in the form "Desc|*.ext|Desc2|*.a;*.b|"; filter_index is 1-based.
// Open: the file must exist; returns an absolute path; make_current changes the process's current folder to the
// chosen file's folder.
std::optional<std::string> choose_open_file(std::string_view filter, std::string_view title, std::string_view initial,
                                            int filter_index = 1, FolderRule = FolderRule::make_current);
// Save: starts in the folder of `initial` with its name filled in, adds the selected filter's extension to a
// name typed without one, asks no overwrite question, keeps the current folder.
std::optional<std::string> choose_save_file(std::string_view filter, std::string_view title, std::string_view initial,
                                            int filter_index = 1);
// Returns the chosen folder; the current folder is unchanged.
std::optional<std::string> choose_folder(std::string_view title, std::string_view start);

}  // namespace kit
