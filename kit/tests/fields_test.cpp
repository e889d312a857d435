// The dialog field model: initial values, puts and gets, formats, the not-a-number and missing-field rules,
// states, radios, lists, track bars and progress bars.
#include "kit_fixture.hpp"

#include <cmath>

namespace {

using Fields = HeadlessKit;
using kit::DialogRef;

// Each value below is read straight after load, before any put, so it is the resource's start
// value; the dialog is not shown and loading makes no dialog current, so current_dialog stays 0.
TEST_F(Fields, StartValuesComeFromTheResource) {
  DialogRef d{6051};
  EXPECT_EQ(d.get_integer(6097), 1);
  // This field's format would show a put 0.15 as "0.1500E+00" (see the cases further down), so
  // "0.150" can only be the stored resource text.
  EXPECT_EQ(d.get_string(6101), "0.150");  // a real keeps its resource text until a put
  EXPECT_EQ(d.get_list(6102), 2);
  // A string read on a list gives the text of the selected item, here item 2.
  EXPECT_EQ(d.get_string(6102), "Current [kA]");
  EXPECT_EQ(d.get_radio(6208), 1);
  EXPECT_EQ(d.get_trackbar(6105), 3);
  EXPECT_EQ(d.get_check(6103), 0);
  EXPECT_EQ(d.field_state(6099), kit::fs_read_only);
  EXPECT_EQ(d.field_state(6100), kit::fs_disabled);
  EXPECT_EQ(d.field_state(6097), kit::fs_enabled);
  EXPECT_EQ(d.get_string(6080), "ms");
  EXPECT_EQ(d.get_string(6039), "Weld program selection");
  DialogRef o{101};
  EXPECT_EQ(o.get_check(1014), 1);
  EXPECT_EQ(o.field_state(1022), kit::fs_hidden);
  EXPECT_EQ(o.get_radio(1011), 0);
  EXPECT_EQ(f(101, 1040).value, 2001);
  EXPECT_FALSE(d.shown());
  EXPECT_EQ(kit::current_dialog(), 0);
}

// Fields with a fixed format round to their digit count, while a field without one shows the
// shortest text that reads back to the same float.
TEST_F(Fields, RealsAreShownInTheFieldFormat) {
  struct PutCase {
    int field;
    double value;
    const char* text;
  };
  // Field 6104 keeps two decimals and never switches to exponent form (123456789.0 stays plain);
  // field 6101 uses a four-digit mantissa, so 12.3449 gives 0.1234E+02 and 12.3451 gives
  // 0.1235E+02. 9.99996 rounds up to 10.000, which carries into the exponent as 0.1000E+02, and a
  // three-digit exponent takes the place of the E, as in 0.1000+121.
  const PutCase cases[] = {
      {6104, 12.5, "12.50"},          {6104, 0.0, "0.00"},           {6104, -0.004, "-0.00"},
      {6104, 2.345, "2.35"},          {6104, 99999.0, "99999.00"},   {6104, 123456789.0, "123456789.00"},
      {6101, 12.3449, "0.1234E+02"},  {6101, 12.3451, "0.1235E+02"}, {6101, 0.0, "0.0000E+00"},
      {6101, -0.003f, "-0.3000E-02"}, {6101, 9.99996, "0.1000E+02"}, {6101, 1e120, "0.1000+121"},
  };
  for (const auto& c : cases) {
    // A new DialogRef for every call shows that values live in the dialog model, not in the ref
    // object.
    DialogRef{6051}.put_real(c.field, c.value);
    EXPECT_EQ(DialogRef{6051}.get_string(c.field), c.text) << c.value;
  }
  // 1/3 shows as "0.33333334" and not as more digits because the field keeps a 32-bit value, whose
  // shortest round-trip text has eight digits.
  const std::pair<double, const char*> free_cases[] = {
      {0.15, "0.15"}, {1.0 / 3, "0.33333334"}, {100.0, "100"}, {-2.5e-7, "-2.5e-07"}, {1e10, "1e+10"}};
  for (const auto& [v, text] : free_cases) {
    DialogRef{101}.put_real(1004, v);
    EXPECT_EQ(DialogRef{101}.get_string(1004), text) << v;
    // The shown text reads back to the same 32-bit value.
    EXPECT_EQ(static_cast<float>(*DialogRef{101}.get_real(1004)), static_cast<float>(v));
  }
  DialogRef{101}.put_real(1021, 1.5);
  EXPECT_EQ(DialogRef{101}.get_string(1021), "1.5000");
}

// One parser serves typed and put text: blanks at either end are dropped, D works like E, and a
// sign with no E ("1.5-3") is an exponent, giving 0.0015. Partial parses, commas, NaN text and
// overflow give no number, while underflow gives zero with its sign kept.
TEST_F(Fields, TypedNumbersReadAsFreeFormatOrNotANumber) {
  const std::pair<const char*, std::optional<double>> reals[] = {{"12", 12.0},
                                                                 {"-1.5", -1.5},
                                                                 {"1.5E3", 1500.0},
                                                                 {"1.5d3", 1500.0},
                                                                 {".5", 0.5},
                                                                 {"  2.5  ", 2.5},
                                                                 {"+3", 3.0},
                                                                 {"5.", 5.0},
                                                                 {"1.5-3", 0.0015},
                                                                 {"", std::nullopt},
                                                                 {"   ", std::nullopt},
                                                                 {"abc", std::nullopt},
                                                                 {"1.5.3", std::nullopt},
                                                                 {"1e", std::nullopt},
                                                                 {"1,5", std::nullopt},
                                                                 {"1e999", std::nullopt},
                                                                 {"0.001e-400", 0.0},
                                                                 {"-1e-999", -0.0},
                                                                 {"0.0001e310", 1e306},
                                                                 {"nan", std::nullopt},
                                                                 {".", std::nullopt},
                                                                 {"- 1", std::nullopt}};
  // "99999999999" is past the int range and is rejected rather than wrapped; the lowest value is
  // written as -2147483647 - 1 because 2147483648 alone is not an int literal.
  const std::pair<const char*, std::optional<int>> ints[] = {{"12", 12},
                                                             {" -7 ", -7},
                                                             {"+4", 4},
                                                             {"1.5", std::nullopt},
                                                             {"", std::nullopt},
                                                             {"99999999999", std::nullopt},
                                                             {"--5", std::nullopt},
                                                             {"1e3", std::nullopt},
                                                             {"2147483647", 2147483647},
                                                             {"-2147483648", -2147483647 - 1}};
  DialogRef d{6051};
  d.show(15, 70);
  for (const auto& [text, want] : reals) {
    d.put_string(6104, text);
    auto got = d.get_real(6104);
    // ASSERT stops this test before *got would be read on an empty optional.
    ASSERT_EQ(got.has_value(), want.has_value()) << '"' << text << '"';
    if (want) {
      EXPECT_DOUBLE_EQ(*got, *want) << text;
    }
  }
  for (const auto& [text, want] : ints) {
    kit::headless::type_text(6051, 6097, text);  // typed text is read the same way as put text
    EXPECT_EQ(d.get_integer(6097), want) << '"' << text << '"';
  }
}

// Clearing leaves a field empty, not zero, so both number reads fail until the next put; on a list
// it takes the selection to 0.
TEST_F(Fields, ClearedFieldsAreBlankAndNotNumbers) {
  DialogRef d{6051};
  d.put_real(6104, 3.0);
  d.clear_field(6104);
  EXPECT_EQ(d.get_real(6104), std::nullopt);
  EXPECT_EQ(d.get_integer(6104), std::nullopt);
  EXPECT_EQ(d.get_string(6104), "");
  d.put_real(6104, 4.0);
  EXPECT_EQ(d.get_real(6104), 4.0);
  d.clear_field(6231);
  EXPECT_EQ(d.get_list(6231), 0);
}

// Each call on an unknown field, on no current dialog, on an unloaded dialog or on a field of the
// wrong kind is recorded once and changes nothing; select_dialog(4242) is not among the seven
// records, so a failed select is not itself recorded.
TEST_F(Fields, MissingFieldsChangeNothingAndAreLogged) {
  DialogRef d{6051};
  std::optional<double> keep = 7.0;
  d.put_real(9999, 1.0);
  // keep only changes if the read of the missing field returns a value.
  if (auto v = d.get_real(9999)) keep = v;
  EXPECT_EQ(keep, 7.0);
  d.set_field_state(9999, kit::fs_disabled);
  kit::put_integer(6097, 3);  // no current dialog
  EXPECT_EQ(d.get_integer(6097), 1);
  kit::select_dialog(4242);  // not loaded: no dialog is current
  EXPECT_EQ(kit::current_dialog(), 0);
  kit::get_check(1014);
  DialogRef{4242}.put_string(1, "x");
  d.put_check(6104, 1);  // a check-box put on a real field
  const auto& m = kit::model::misses();
  // Seven records, in call order: put_real, get_real, set_field_state, put_integer, get_check, the
  // put_string on 4242 and the put_check.
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[0].op, "put_real");
  EXPECT_EQ(m[0].dialog, 6051);
  EXPECT_EQ(m[0].field, 9999);
  EXPECT_EQ(m[1].op, "get_real");
  EXPECT_EQ(m[2].op, "set_field_state");
  EXPECT_EQ(m[3].op, "put_integer");
  EXPECT_EQ(m[3].dialog, 0);
  EXPECT_EQ(m[4].op, "get_check");
  EXPECT_EQ(m[5].dialog, 0);  // dialog 4242 does not exist
  EXPECT_EQ(m[6].op, "put_check on real");
  EXPECT_EQ(d.get_string(6104), "");  // unchanged: no resource value
}

// Free calls go to the current dialog, while a DialogRef names its own dialog and leaves the
// current one alone.
TEST_F(Fields, CurrentDialogCallsAndDialogRefsAgree) {
  kit::select_dialog(101);
  EXPECT_EQ(kit::current_dialog(), 101);
  // Trailing blanks are cut when the text is stored, so "Weld 1     " reads back as "Weld 1".
  kit::put_string(1001, "Weld 1     ");  // blank-padded text: trailing blanks go
  EXPECT_EQ(DialogRef{101}.get_string(1001), "Weld 1");
  DialogRef{6051}.put_integer(6099, 4);  // another dialog, named, while 101 stays current
  EXPECT_EQ(kit::current_dialog(), 101);
  kit::select_dialog(6051);
  EXPECT_EQ(kit::get_integer(6099), 4);
  kit::put_string(6080, "cycles");  // a label's text
  EXPECT_EQ(kit::get_string(6080), "cycles");
  kit::put_string(6111, "Finish");  // a button caption
  EXPECT_EQ(f(6051, 6111).caption, "Finish");
}

TEST_F(Fields, StatesApplyToEveryKind) {
  DialogRef d{6051};
  // Labels, group boxes, radios, buttons, lists and pictures all keep every one of the four
  // states.
  for (int id : {6097, 6080, 6039, 6208, 6111, 6231, 6205}) {
    for (int s : {kit::fs_disabled, kit::fs_read_only, kit::fs_hidden, kit::fs_enabled}) {
      d.set_field_state(id, s);
      EXPECT_EQ(d.field_state(id), s) << id;
    }
  }
  // The loop above left 6097 enabled, so reading fs_enabled here shows the bad state changed
  // nothing.
  d.set_field_state(6097, 7);  // not a state: ignored
  EXPECT_EQ(d.field_state(6097), kit::fs_enabled);
  d.set_field_state(6208, kit::fs_disabled);  // disabled radios still take their checked state
  // put_radio on 6209 changes the answer for the group read through 6208, even though 6208 is
  // disabled.
  d.put_radio(6209);
  EXPECT_EQ(d.get_radio(6208), 2);
}

// A group is read as the value of its checked button, and any member id reaches the same group.
TEST_F(Fields, RadioGroupsUseTheirValuesNotScreenOrder) {
  DialogRef d{101};
  d.put_radio(1013);  // "Second", value 2, third on screen
  EXPECT_EQ(d.get_radio(1011), 2);
  EXPECT_EQ(d.get_radio(1012), 2);  // any button of the group names it
  // Index 3 is matched against button values, not screen positions, so 1013, third on screen, ends
  // up unchecked.
  d.put_radio_index(1011, 3);
  EXPECT_EQ(d.get_check(1011), std::nullopt);  // not a check box
  EXPECT_EQ(f(101, 1011).value, 1);
  EXPECT_EQ(f(101, 1013).value, 0);
  // Each loop selects 1 first, so a result of 0 shows that 0, 4 and -1 clear the group rather than
  // being ignored.
  for (int none : {0, 4, -1}) {
    d.put_radio_index(1011, 1);
    d.put_radio_index(1011, none);
    EXPECT_EQ(d.get_radio(1011), 0) << none;
  }
}

TEST_F(Fields, ListsTrimItemsAndKeepSelections) {
  DialogRef d{6051};
  std::vector<std::string> machines{"Machine A  ", "Machine B", " "};
  d.put_list(6231, machines, 2);
  EXPECT_EQ(f(6051, 6231).items, (std::vector<std::string>{"Machine A", "Machine B", ""}));
  EXPECT_EQ(d.get_list(6231), 2);
  d.put_choice(6231, 1);
  EXPECT_EQ(d.get_list(6231), 1);
  EXPECT_EQ(f(6051, 6231).items.size(), 3u);
  d.put_choice(6231, 9);
  EXPECT_EQ(d.get_list(6231), 0);
  d.put_list(6231, {}, 1);
  EXPECT_EQ(d.get_list(6231), 0);
  EXPECT_EQ(d.get_string(6231), "");

  DialogRef o{101};
  EXPECT_EQ(f(101, 1005).items, (std::vector<std::string>{"Time", "Step", ""}));
  std::vector<std::string> items{"a", "b", "c"};
  std::vector<int> flags{1, 0, 5};
  o.put_list_flags(1006, items, flags);
  // Any nonzero flag is stored as 1, so {1, 0, 5} reads back as {1, 0, 1}.
  EXPECT_EQ(o.get_list_flags(1006), (std::vector<int>{1, 0, 1}));
  // The flag vector is padded to the item count with zeros.
  o.put_list_flags(1006, items, std::vector<int>{0});  // missing flags are 0
  EXPECT_EQ(o.get_list_flags(1006), (std::vector<int>{0, 0, 0}));
}

TEST_F(Fields, TrackBarsProgressAndPictures) {
  DialogRef d{6051};
  d.put_trackbar(6105, 50);
  // The put is clamped to the top of the range, 10; setting the range to 20..40 then lifts the
  // held 10 to the new low end, 20.
  EXPECT_EQ(d.get_trackbar(6105), 10);  // held within its range
  d.set_trackbar_range(6105, 20, 40);
  EXPECT_EQ(d.get_trackbar(6105), 20);
  // Every progress put is recorded as text; 120 is clamped and stored as "100".
  for (int p : {0, 4, 64, 73, 82, 91, 100, 120}) d.put_progress(6206, p);
  EXPECT_EQ(f(6051, 6206).puts, (std::vector<std::string>{"0", "4", "64", "73", "82", "91", "100", "100"}));
  d.put_picture(6205, 2001);
  EXPECT_EQ(f(6051, 6205).value, 2001);
  // A long run keeps the latest part of the history only.
  for (int i = 0; i < 20000; ++i) d.put_progress(6206, i % 101);
  // With 20000 puts the history stays at most 8192 entries, and the newest put, 19999 % 101, is
  // kept at the end.
  EXPECT_LE(f(6051, 6206).puts.size(), 8192u);
  EXPECT_EQ(f(6051, 6206).puts.back(), std::to_string(19999 % 101));
}

// None of these programmatic changes, including show, width, hide and menu state, puts a message
// on the queue.
TEST_F(Fields, ProgrammaticChangesQueueNoMessages) {
  DialogRef d{6051};
  d.show(15, 70);
  d.put_real(6104, 1.0);
  d.put_check(6103, 1);
  d.put_radio(6209);
  d.put_choice(6102, 3);
  d.put_trackbar(6105, 5);
  d.set_field_state(6104, kit::fs_disabled);
  d.set_width(376);
  d.hide();
  kit::set_menu_enabled(6149, false);
  EXPECT_TRUE(kit::model::queue().empty());
}

TEST_F(Fields, ShowHideWidthTitle) {
  DialogRef d{1669};
  d.show(15, 70);
  // A second show on a shown dialog counts again and moves it to the new position and mode.
  d.show(247, 130, kit::ShowMode::semi_modeless);
  const auto* m = kit::model::find_dialog(1669);
  EXPECT_TRUE(m->shown);
  EXPECT_EQ(m->show_count, 2);
  EXPECT_EQ(m->x, 247);
  EXPECT_EQ(m->mode, kit::ShowMode::semi_modeless);
  d.set_width(730);
  // Title text loses its trailing blanks, as field text does.
  d.set_title("Batch File - run.fil   ");
  EXPECT_EQ(m->width, 730);
  EXPECT_EQ(m->title, "Batch File - run.fil");
  d.hide();
  EXPECT_FALSE(d.shown());
  EXPECT_EQ(kit::headless::shown_dialogs(), std::vector<int>{});
  // Loading a dialog that is already loaded does not reset it to resource values; the width set
  // above stays.
  kit::load_dialog(1669);  // a second load keeps the values
  EXPECT_EQ(m->width, 730);
}

}  // namespace
