#pragma once
// The ten option words of the simulation settings (numbered as the step-6 settings number them) and
// where the data file carries each: an "option choice" held as 1 or 2, or an option word kept as its
// value. One table for the new case's values, the data file writer and its reader, so that the two
// numberings never part again (word 2, the contact, is option choice 4; word 5 is option choice 6).
#include <array>
#include <cstdint>

#include "core/case_data.hpp"

namespace core {

enum class OptionForm {
  minus_one,  // the file holds value - 1
  two_minus,  // 2 - value
  contact,    // 0 for 1, 3 for 2 (other values unchanged)
  value,      // the value itself
};
struct OptionWordPlace {
  int word;        // 1..10
  bool is_choice;  // true: option_choice[index]; false: option word 2 or 10
  int index;
  OptionForm form;
  std::int32_t new_case;  // the value of a new case
};
inline constexpr std::array<OptionWordPlace, 10> option_word_places{{
    {1, true, 1, OptionForm::minus_one, 1},
    {2, true, 4, OptionForm::contact, 1},
    {3, true, 3, OptionForm::two_minus, 2},
    {4, true, 5, OptionForm::two_minus, 2},
    {5, true, 6, OptionForm::minus_one, 2},
    {6, true, 7, OptionForm::minus_one, 1},
    {7, false, 2, OptionForm::value, 1},
    {8, true, 8, OptionForm::minus_one, 1},
    {9, true, 9, OptionForm::minus_one, 2},
    {10, false, 10, OptionForm::value, 1},
}};

inline std::int32_t& option_word(SimulationParameters& s, int word) {
  const OptionWordPlace& p = option_word_places[std::size_t(word - 1)];
  if (p.is_choice) return s.option_choice[std::size_t(p.index)];
  return p.index == 2 ? s.option_word_2 : s.option_word_10;
}
inline std::int32_t option_word(const SimulationParameters& s, int word) {
  return option_word(const_cast<SimulationParameters&>(s), word);
}

// The value the data file holds for option word `word`.
inline std::int32_t option_file_value(const SimulationParameters& s, int word) {
  const std::int32_t v = option_word(s, word);
  switch (option_word_places[std::size_t(word - 1)].form) {
    case OptionForm::minus_one:
      return v - 1;
    case OptionForm::two_minus:
      return 2 - v;
    case OptionForm::contact:
      return v == 1 ? 0 : v == 2 ? 3 : v;
    case OptionForm::value:
      break;
  }
  return v;
}

// Option word `word` from the value its place in the data file holds.
inline void set_option_from_file(SimulationParameters& s, int word, std::int32_t file_value) {
  std::int32_t& v = option_word(s, word);
  switch (option_word_places[std::size_t(word - 1)].form) {
    case OptionForm::minus_one:
      v = file_value + 1;
      break;
    case OptionForm::two_minus:
      v = 2 - file_value;
      break;
    case OptionForm::contact:
      if (file_value == 0) v = 1;
      if (file_value == 3) v = 2;
      break;
    case OptionForm::value:
      v = file_value;
      break;
  }
}

// Every option word at the value of a new case.
inline void set_new_case_option_words(SimulationParameters& s) {
  for (const OptionWordPlace& p : option_word_places) option_word(s, p.word) = p.new_case;
}

}  // namespace core
