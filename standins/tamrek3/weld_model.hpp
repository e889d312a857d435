// The synthetic but self-consistent physics of a run: scalar histories over the whole time line
// (current, resistance, heat amplitude, nugget size, approach, expansion, indentation, test load)
// and the nodal fields of one step evaluated from them on the run's mesh. Every field is a pure
// function of the time line and the mesh, so two runs, and a run continued from a saved state,
// give the same values.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "run_inputs.hpp"
#include "timeline.hpp"

namespace tamrek3 {

// One heat source: a pair of tools facing each other (or the mesh centre without tools).
struct Spot {
  std::array<double, 3> centre{};
  double half_gap = 1;          // half the distance between the tool faces [mm]
  double radius = 2.5;          // radial size of the heated zone [mm]
  double top = 1, bottom = -1;  // the faces' z
};

struct Geometry {
  int nodes = 0, elements = 0, objects = 0;
  std::vector<double> reference;  // 3 per node: undeformed position
  std::vector<double> start;      // 3 per node: position at the start state
  int start_step = 0;             // the step the start state stands for
  std::vector<std::int32_t> connectivity, element_objects;
  std::vector<std::int32_t> node_kinds, node_marks;  // 2 per node, 1 per node
  std::vector<double> element_volume;                // per element, of the reference mesh
  std::vector<double> element_height;                // per element: its extent along z
  std::vector<int> object_kind;                      // per object (index 0 = object 1)
  std::vector<double> melting;                       // per object, degrees C
  std::vector<char> node_moves;                      // per node: carried by the moving tool
  std::vector<double> node_weight;                   // per node: share of the tool's movement
  formats::solver_input::ToolInput tools;            // as at the start state
  std::vector<double> tool_reference;                // 3 per tool node, all tools in order
  int moving_tool = 0;                               // 1-based, 0 none
  std::vector<Spot> spots;
  double workpiece_melting_k = 1773;  // K
  double initial_k = 293, room_c = 20;
  std::vector<int> node_spot;             // per node: its nearest spot (0-based)
  std::vector<signed char> node_contact;  // per node: +1 top face, -1 bottom face, 0 none
  std::vector<double> spot_weight;        // per node: the heated-zone shape (0..1)
  std::vector<double> radial;             // per node: distance from its spot's axis
};

// Scalar histories, one entry per time step.
struct Histories {
  std::vector<double> current;     // A
  std::vector<double> resistance;  // Ohm
  std::vector<double> heat;        // J, running integral of I^2 R
  std::vector<double> amplitude;   // K above the initial temperature at the spot centre
  std::vector<double> peak;        // running maximum of the amplitude
  std::vector<double> tool_z;      // z displacement of the moving tool since the reference
  std::vector<double> force;       // N
  std::vector<double> elongation;  // mm, weld strength test
  std::vector<double> load;        // N
  std::vector<double> damage;      // largest damage in the ring
};

// Everything a step writes: a saved step all of it, a step between saved ones its process values.
struct StepFields {
  int number = 0, kind = 1, weld = 1;
  double time = 0, dt = 0, record_dt = 0;  // record_dt: the time since the step before
  std::vector<double> coordinates, velocity, force;   // 3 per node
  std::vector<double> relative_density;               // per node
  std::vector<double> strain_rate, strain, stress;    // 8, 7, 8 per node, component-major
  std::vector<double> peak_temperature, temperature;  // K
  std::vector<double> current_density;                // A/mm^2
  std::vector<std::int32_t> contact_nodes;            // node numbers in node order
  std::vector<double> metallurgy;                     // 10 blocks of N values
  std::vector<std::array<double, 2>> ranges;          // 33 (minimum, maximum)
  std::vector<double> tool_nodes;                     // 3 per tool node, all tools in order
  // Process values.
  double current = 0, resistance = 0, voltage = 0, power = 0;
  double tool_force = 0, tool_velocity = 0, tool_displacement = 0;  // since the weld's start
  double test_speed = 0, test_load = 0;
  double largest_damage = 0;  // the largest loss of density over the nodes
  struct Nugget {
    std::vector<double> interface_current, interface_area;  // per interface object
    std::vector<double> object_volume;                      // per object
    double volume = 0;
  };
  std::vector<Nugget> nuggets;
  std::vector<char> melted;  // per element
};

// Geometry of the run from its inputs and start state.
Geometry make_geometry(const RunInputs& in, const std::vector<TimeStep>& timeline);

Histories make_histories(const Geometry& g, const std::vector<TimeStep>& timeline);

// The interface objects of the case in object order (1-based numbers).
std::vector<int> interface_objects(const Geometry& g);

// The process values of step n of the time line (what its process records hold): the scalars, the
// nuggets and the melted elements; the nodal fields are left as they are.
void process_values(const Geometry& g, const std::vector<TimeStep>& timeline, const Histories& h, int n,
                    StepFields& out);

// Everything step n of the time line writes: its process values and its nodal fields.
void compute_step(const Geometry& g, const std::vector<TimeStep>& timeline, const Histories& h, int n,
                  StepFields& out);

}  // namespace tamrek3
