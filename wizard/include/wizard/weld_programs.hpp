#pragma once
// Step 4 of the wizard, the weld programmes: the rules that connect stored and shown values, and the
// dialog exchange of dialog 6051 (the fill, the read-back, the field events, the programme list).
// Times are stored in milliseconds; a programme in cycles only shows them converted.

#include <string>

#include "wizard/wizard.hpp"

namespace wizard {

// The frequency that converts programme times: the programme's when above 0.001 Hz, else the
// preferred one, and 50 Hz when that is 0.001 Hz or less as well.
float conversion_frequency(float programme_frequency, float preferred_frequency);
// Time unit 2 (cycles) shows stored x f / 1000 and stores shown x 1000 / f; any other unit shows
// what is stored.
float shown_time(float stored, int time_unit, float f);
float stored_time(float shown, int time_unit, float f);

// "ms" or "cycles"; "V", "kA" or "kW" for an electrical input; the caption of the mechanical group.
const char* time_unit_text(int time_unit);
const char* input_unit_text(int input_kind);
std::string mechanical_group_caption(int moving_tools);

// Machine kinds of the machine database: 0 direct current, 2 capacitor discharge, any other value
// alternating current; -1 for a machine the table does not hold.
int machine_type(const formats::MachineTable& m, int k);

inline constexpr const char* cd_machine_text = "KALVEN 3D is not ready for capacitor discharge (CD) machines";
inline constexpr const char* cd_machine_title = "Machine selection";

// The active programme's conduction angles and pulse levels from its machine and RMS values, as the
// first fill of step 4 sets them (no dialog, no message): a new case's profile then agrees with the RMS
// value it shows and saves.
void match_pulse_levels(WizardContext& ctx);

// The operations of the dialog exchange on dialog 6051: 1 fill, 2 read back, and the field events
// and programme list operations 3 to 7, 10, 23 to 34.
void weld_program_operation(WizardContext& ctx, int op);

// The controller's sequences for the actions of step 4 (28 to 32, 35, 57 to 63, 72 to 74, 77, 85).
void weld_program_action(WizardContext& ctx, int action);

}  // namespace wizard
