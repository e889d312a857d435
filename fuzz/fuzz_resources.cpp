// Menu and dialog resource files: parsing, then the lint over the set (which also writes every
// bounded real field's range in its display format).
#include <cstdint>
#include <string_view>

#include "kit/model.hpp"
#include "kit/resources.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kit::ResourceSet set;
  kit::parse_resources(text, size % 2 ? "dialogs/1.dlg" : "menus/1.menu", set);
  kit::lint(set);
  // Every real field shows a value in its format, whatever the file said.
  for (const auto& [id, d] : set.dialogs)
    for (const auto& c : d.body)
      if (!c.fmt.empty()) kit::format_real_for_display(c.lo.value_or(-1.0e30), kit::parse_display_format(c.fmt));
  return 0;
}
