#pragma once
// Step 5 of the wizard, the welds and the movements within them (dialog 1666): the fill and the
// read-back, the field events of the movements, and adding and deleting welds.
//
// The moved-item flags of a movement hold the objects first, then the tools, then the "After hold
// time" flag, always at the slot after the case's current last tool.

#include <string>

#include "wizard/wizard.hpp"

namespace wizard {

// The label of an electrode or workpiece in the lists of step 5: "3  -  (12.500,-4.000)". Each
// coordinate has three decimals and as many digits before the point as it needs.
std::string movement_list_label(int object, float x, float y);

// The dialog exchange on dialog 1666: 1 fill, 2 read back, 8 add a weld, 11 programme or "After
// hold time" changed, 12 add a movement, 13 delete the active movement, 14 active movement changed,
// 15 to 17 "All" of the workpiece, electrode and tool lists, 18 active weld changed, 19 delete the
// active weld. Other codes do nothing.
void welds_and_movements_operation(WizardContext& ctx, int op);

// The controller's sequences for the actions of step 5 (45 to 51, 53 to 56).
void welds_and_movements_action(WizardContext& ctx, int action);

}  // namespace wizard
