// Message boxes and file choosers: requests to the backend and the answers normalised the same way for all.
#include <filesystem>
#include <system_error>

#include "core_state.hpp"
#include "kit/box.hpp"
#include "sysio/fields.hpp"

namespace kit {

// Splits a filter of alternating parts, "name|patterns|name|patterns", into (name, patterns)
// pairs. Patterns are separated by ';', trimmed and stripped of a leading "*.", and empty ones are
// dropped. A last name without a patterns part is ignored. For example, "Data|*.dat;
// *.txt|All|*.*" gives ("Data", {"dat", "txt"}) and ("All", {"*"}).
std::vector<std::pair<std::string, std::vector<std::string>>> split_filter(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < filter.size()) {
    std::size_t bar = filter.find('|', pos);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.emplace_back(filter.substr(pos, bar - pos));
    // A trailing '|' moves pos to the end, so it adds no empty part.
    pos = bar + 1;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> pats;
    std::string_view p = parts[i + 1];
    std::size_t q = 0;
    // The `<=` runs once more after the last ';', and also for an empty patterns part. That yields
    // an empty piece, which the emptiness check drops.
    while (q <= p.size()) {
      std::size_t semi = p.find(';', q);
      if (semi == std::string_view::npos) semi = p.size();
      std::string_view one = p.substr(q, semi - q);
      one = sysio::trim(one);
      if (one.rfind("*.", 0) == 0) one.remove_prefix(2);
      if (!one.empty()) pats.emplace_back(one);
      q = semi + 1;
    }
    out.emplace_back(parts[i], std::move(pats));
  }
  return out;
}

namespace {

// Only the '\r' of a "\r\n" pair is dropped; a lone '\r' passes through unchanged.
std::string normalise_newlines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// A path that cannot be made absolute comes back as given; otherwise it is made absolute against
// the current folder and normalised, so "a/../b" becomes "<current>/b".
std::string absolute(const std::string& p) {
  std::error_code ec;
  std::filesystem::path a = std::filesystem::absolute(std::filesystem::path(p), ec);
  if (ec) return p;
  return a.lexically_normal().string();
}

// Gives nullopt without a backend, and also when the backend gives no answer or an empty one.
// Callers therefore only ever see a non-empty path.
std::optional<std::string> ask(ChooserKind kind, std::string_view filter, std::string_view title,
                               std::string_view initial, int filter_index, FolderRule rule) {
  if (!core::be()) return std::nullopt;
  ChooserRequest r;
  r.kind = kind;
  r.filter = std::string(filter);
  r.title = std::string(title);
  r.initial = core::strip_trailing(initial);  // blank-padded path fields
  r.filter_index = filter_index;
  r.rule = rule;
  auto answer = core::be()->choose(r);
  if (!answer || answer->empty()) return std::nullopt;
  return answer;
}

}  // namespace

// Any `buttons` value other than yes/no becomes an OK box. The default is button 2 only for a
// yes/no box that asks for it. Without a backend the default button is the answer.
int message_box(int buttons, int icon, std::string_view text, std::string_view title, int default_button) {
  BoxRequest r;
  r.buttons = buttons == bb_yes_no ? bb_yes_no : bb_ok;
  r.icon = icon;
  r.text = normalise_newlines(text);
  r.title = std::string(title);
  r.default_button = (r.buttons == bb_yes_no && default_button == 2) ? 2 : 1;
  if (!core::be()) return r.default_button;
  int a = core::be()->message_box(r);
  // An OK box answers 1 whatever the backend returns; a yes/no box answers 2 for anything but 1.
  if (r.buttons == bb_ok) return 1;
  return a == 1 ? 1 : 2;
}

std::optional<std::string> choose_open_file(std::string_view filter, std::string_view title, std::string_view initial,
                                            int filter_index, FolderRule rule) {
  auto a = ask(ChooserKind::open_file, filter, title, initial, filter_index, rule);
  if (!a) return a;
  std::string path = absolute(*a);
  // The folder is recorded in folder_changes only when changing the current path succeeded.
  if (rule == FolderRule::make_current) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (!ec) core::st().folder_changes.push_back(folder.string());
  }
  return path;
}

std::optional<std::string> choose_save_file(std::string_view filter, std::string_view title, std::string_view initial,
                                            int filter_index) {
  auto a = ask(ChooserKind::save_file, filter, title, initial, filter_index, FolderRule::keep);
  if (!a) return a;
  std::string path = absolute(*a);
  std::filesystem::path p(path);
  if (!p.has_extension()) {
    // A name typed without an extension takes the selected filter's first one.
    auto filters = split_filter(filter);
    // filter_index is 1-based. With "Data|*.dat", index 1 and a typed "out", the result is
    // "<current>/out.dat". A pattern that still holds a wildcard, such as the "*" left from "*.*",
    // adds nothing.
    if (filter_index >= 1 && filter_index <= static_cast<int>(filters.size())) {
      const auto& pats = filters[static_cast<std::size_t>(filter_index - 1)].second;
      if (!pats.empty() && pats.front().find_first_of("*?") == std::string::npos) path += "." + pats.front();
    }
  }
  return path;
}

std::optional<std::string> choose_folder(std::string_view title, std::string_view start) {
  // Folder choosers take no filter, so the index is fixed at 1 and the current folder is kept.
  auto a = ask(ChooserKind::folder, "", title, start, 1, FolderRule::keep);
  if (!a) return a;
  return absolute(*a);
}

}  // namespace kit
