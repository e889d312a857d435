// Small cases for the calculation module, written by the case file writers: two sheets with an
// interface layer between them, pressed by one or two pairs of triangulated tool plates. Type 1
// welds, type 2 welds and then tests the weld's strength.
#pragma once

#include <filesystem>
#include <string>

namespace tamrek3_testing {

struct SampleSpec {
  int type = 1;             // simulation type: 1 welding, 2 welding and strength test, 3 test only
  int divisions = 6;        // elements along each side of a sheet
  int layers = 1;           // elements through each sheet
  int spots = 1;            // pairs of tool plates (1 or 2): one nugget each
  int save_interval = 2;    // "Save data per" steps
  int welds = 1;            // welds, all with the one programme
  double weld_ms = 100;     // the one pulse's length
  double current_ka = 9.0;  // its RMS value: current [kA], voltage [V] or power [kW]
  int input_kind = 1;       // the programme's electrical input: 0 voltage, 1 current, 3 power
  double squeeze_ms = 20, hold_ms = 40;
  double step_s = 0.005;  // the time step of every welding phase
  double test_ms = 300, test_step_s = 0.03, test_speed = 2.0;
  double melting_c = 1500;
  int revision_hundredths = 400;  // the data file's revision times 100 (350 for an old file)
  bool separate_objects = false;  // each object its own nodes (coincident ones at the interfaces)
};

// Writes "<name>.i3d", "<name>.dat", "<name>_fem.dat" and "<name>_tool.dat" into `folder`; returns
// the data file path.
std::filesystem::path write_sample_case(const std::filesystem::path& folder, const std::string& name,
                                        const SampleSpec& spec = {});

// Writes "simulation.run" naming `data` into the program folder `folder`.
void write_start_file(const std::filesystem::path& folder, const std::filesystem::path& data);

}  // namespace tamrek3_testing
