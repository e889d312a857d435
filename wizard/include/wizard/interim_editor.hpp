#pragma once
// The model editor's operations that the case files can already do, standing in for the editor
// until it is part of the program: the empty model (5), writing the model file with the initial
// result file (6) and reading the model file (19). The drawing operations only set the view mode
// they leave behind; every other operation does nothing. Returns the status word.

#include "wizard/wizard.hpp"

namespace wizard {

int interim_model_action(WizardContext& ctx, int op);

}  // namespace wizard
