// Sample databases with honest values from public handbook data:
//  - Thermal conductivity, specific heat and electrical resistivity of low-carbon steel: the BISRA
//    "Physical constants of some commercial steels at elevated temperatures" tables (0.06-0.08 % C),
//    as reproduced in Smithells Metals Reference Book, chapter "Thermal properties".
//  - Mechanical values of DC04 and S235JR: minimum/typical values of EN 10130 and EN 10025-2; elastic
//    modulus against temperature: EN 1993-1-2 reduction factors applied to 210 GPa.
//  - Zinc: ASM Handbook Vol. 2 "Properties of pure metals" (density 7.14 g/cm3, melting point 419.5 C,
//    conductivity 116 W/(m K), resistivity 5.9 micro-ohm cm at 20 C, latent heat 112 kJ/kg); coating
//    thickness of a Z140 hot-dip coating (EN 10346), about 10 micrometres per side.
//  - CuCrZr (CW106C / C18150): copper supplier data sheets and ASM Handbook Vol. 2 (conductivity about
//    80 % IACS, resistivity 2.16 micro-ohm cm, density 8.89 g/cm3, yield strength about 310 MPa,
//    softening above 500 C).
//  - Welding machines: typical name-plate data of a 170 kVA medium-frequency inverter and a 100 kVA
//    single-phase 50 Hz transformer machine (RMS current against conduction angle, ISO 669 ratings).
//
// The slots of a material record are used by this editor as follows (the main program passes them
// on as they are): record 1 = (0, coating layer thickness mm, solidus C, liquidus C); curves over
// temperature in C: 1 thermal conductivity W/(m K), 2 specific heat J/(kg K), 3 electrical resistivity
// micro-ohm m, 4 thermal expansion 1e-6/K, 5 density kg/m3, 6 elastic modulus GPa, 7 Poisson's ratio,
// 8 yield stress MPa, 9 tensile strength MPa, 10 hardness HV; curve 11 rows = (temperature C, strain,
// strain rate 1/s, flow stress MPa, 0); record 2 = (latent heat kJ/kg, density kg/m3, melting C) and the
// material class (1 steel, 2 coating, 3 electrode); record 3 = hardening K MPa, e0, n, 0; record 4 =
// rate r, exponent m, stress s; record 5 = reserved integers; record 6 = (Smin MPa, Lgiven MPa, 0, 0);
// record 7 = reserved; record 8 = (E GPa, Poisson, expansion 1e-6/K, density, conductivity, specific
// heat, resistivity) at room temperature.
#include "sample_databases.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace vestorin {

namespace {

using Curve = std::vector<std::pair<double, double>>;

formats::MaterialRecord steel(int number, const char* name, double yield, double tensile, double k, double n) {
  formats::MaterialRecord m;
  m.number = number;
  m.name = name;
  m.record_1 = {0.0, 0.0, 1490.0, 1530.0};
  m.curves[0] = Curve{{0, 59.5},   {100, 57.8}, {200, 53.2}, {300, 49.4},  {400, 45.6},  {500, 41.0}, {600, 36.8},
                      {700, 33.1}, {800, 28.5}, {900, 27.6}, {1000, 28.0}, {1100, 29.7}, {1200, 31.4}};
  m.curves[1] = Curve{{50, 482},  {150, 520},  {250, 561}, {350, 615}, {450, 687},  {550, 754},
                      {650, 875}, {725, 1046}, {775, 858}, {850, 690}, {1000, 650}, {1200, 680}};
  m.curves[2] = Curve{{20, 0.132},  {100, 0.190}, {200, 0.262}, {300, 0.351}, {400, 0.458},  {500, 0.579},
                      {600, 0.721}, {700, 0.879}, {800, 1.069}, {900, 1.110}, {1000, 1.150}, {1200, 1.230}};
  m.curves[3] = Curve{{20, 11.7}, {200, 13.0}, {400, 14.0}, {600, 14.8}, {800, 12.5}, {1000, 23.0}};
  m.curves[4] = Curve{{20, 7850}, {400, 7740}, {800, 7600}, {1200, 7400}};
  m.curves[5] = Curve{{20, 210},   {100, 210},  {200, 189},  {300, 168},  {400, 147}, {500, 126},
                      {600, 65.1}, {700, 27.3}, {800, 18.9}, {1000, 8.4}, {1200, 0.0}};
  m.curves[6] = Curve{{20, 0.30}, {1200, 0.30}};
  m.curves[7] =
      Curve{{20, yield},         {300, yield},        {400, yield},         {500, 0.78 * yield}, {600, 0.47 * yield},
            {700, 0.23 * yield}, {800, 0.11 * yield}, {1000, 0.04 * yield}, {1200, 0.0}};
  m.curves[8] = Curve{{20, tensile}, {400, 0.9 * tensile}, {600, 0.5 * tensile}, {800, 0.15 * tensile}};
  m.curves[9] = Curve{{20, 110}};
  // Room-temperature flow curve from the hardening law K (e0 + strain)^n.
  for (double strain : {0.0, 0.05, 0.1, 0.2, 0.3})
    m.curve_11.push_back({20.0, strain, 1.0, k * std::pow(0.01 + strain, n), 0.0});
  m.record_2 = {270.0, 7850.0, 1510.0};
  m.record_2_int = 1;
  m.record_3 = {k, 0.01, n, 0.0};
  m.record_4 = {1.0, 0.02, yield};
  m.record_6 = {0.5 * yield, tensile, 0.0, 0.0};
  m.record_8 = {210.0, 0.30, 11.7, 7850.0, 59.5, 450.0, 0.132};
  return m;
}

formats::MaterialRecord zinc() {
  formats::MaterialRecord m;
  m.number = 24;
  m.name = "Zinc, hot-dip coating Z140 (about 10 um)";
  m.record_1 = {0.0, 0.010, 419.5, 419.5};
  m.curves[0] = Curve{{20, 116}, {200, 111}, {400, 105}, {420, 60}, {800, 60}};
  m.curves[1] = Curve{{20, 388}, {200, 410}, {400, 435}, {420, 480}, {800, 480}};
  m.curves[2] = Curve{{20, 0.059}, {100, 0.078}, {200, 0.095}, {400, 0.130}, {420, 0.374}, {800, 0.374}};
  m.curves[3] = Curve{{20, 30.2}, {400, 32.0}};
  m.curves[4] = Curve{{20, 7140}, {419, 6900}, {420, 6570}};
  m.curves[5] = Curve{{20, 108}, {200, 90}, {400, 70}, {420, 0.0}};
  m.curves[6] = Curve{{20, 0.25}, {420, 0.25}};
  m.curves[7] = Curve{{20, 30}, {200, 15}, {400, 3}, {420, 0.0}};
  m.curves[8] = Curve{{20, 110}, {200, 60}, {400, 10}};
  m.curves[9] = Curve{{20, 35}};
  m.record_2 = {112.0, 7140.0, 419.5};
  m.record_2_int = 2;
  m.record_3 = {160.0, 0.01, 0.2, 0.0};
  m.record_4 = {1.0, 0.05, 30.0};
  m.record_6 = {5.0, 110.0, 0.0, 0.0};
  m.record_8 = {108.0, 0.25, 30.2, 7140.0, 116.0, 388.0, 0.059};
  return m;
}

formats::MaterialRecord cucrzr() {
  formats::MaterialRecord m;
  m.number = 2;
  m.name = "CuCrZr (CW106C), electrode alloy class 2";
  m.record_1 = {0.0, 0.0, 1070.0, 1080.0};
  m.curves[0] = Curve{{20, 320}, {200, 330}, {400, 335}, {600, 340}, {800, 340}};
  m.curves[1] = Curve{{20, 385}, {200, 400}, {400, 415}, {600, 430}, {800, 445}};
  m.curves[2] = Curve{{20, 0.0216}, {200, 0.0300}, {400, 0.0400}, {600, 0.0520}, {800, 0.0650}};
  m.curves[3] = Curve{{20, 17.0}, {400, 18.5}, {800, 20.0}};
  m.curves[4] = Curve{{20, 8890}, {800, 8620}};
  m.curves[5] = Curve{{20, 128}, {200, 118}, {400, 108}, {600, 95}, {800, 80}};
  m.curves[6] = Curve{{20, 0.34}, {800, 0.34}};
  m.curves[7] = Curve{{20, 310}, {200, 290}, {400, 250}, {500, 200}, {600, 150}, {800, 50}};
  m.curves[8] = Curve{{20, 450}, {200, 400}, {400, 330}, {600, 200}};
  m.curves[9] = Curve{{20, 150}, {500, 130}, {600, 90}};
  m.record_2 = {205.0, 8890.0, 1075.0};
  m.record_2_int = 3;
  m.record_3 = {450.0, 0.01, 0.06, 0.0};
  m.record_4 = {1.0, 0.01, 310.0};
  m.record_6 = {150.0, 450.0, 0.0, 0.0};
  m.record_8 = {128.0, 0.34, 17.0, 8890.0, 320.0, 385.0, 0.0216};
  return m;
}

}  // namespace

formats::MaterialDatabaseContent sample_materials() {
  formats::MaterialDatabaseContent c;
  c.version = 9.9;
  c.groups = {{2, "Steels"}, {1, "Coatings"}, {1, "Electrode alloys"}};
  c.materials = {steel(1, "S235JR structural steel (EN 10025-2)", 235.0, 360.0, 620.0, 0.20),
                 steel(313, "DC04 mild steel for cold forming (EN 10130)", 210.0, 350.0, 540.0, 0.22), zinc(),
                 cucrzr()};
  return c;
}

formats::MachineDatabaseContent sample_machines() {
  formats::MachineDatabaseContent c;
  c.version = 9.9;
  formats::MachineRecord dc;
  dc.name = "MFDC inverter 1000 Hz, 170 kVA";
  dc.type = 0;
  dc.angle_unit = 1;
  dc.first_values = {170.0, 1000.0, 600.0, 11.5, 30.0};
  dc.second_values = {50.0, 400.0, 3.0};
  dc.rows = {{4.0, 20.0}, {8.0, 40.0}, {12.0, 60.0}, {16.0, 80.0}, {20.0, 100.0}};
  formats::MachineRecord ac;
  ac.name = "AC single-phase 50 Hz, 100 kVA";
  ac.type = 1;
  ac.angle_unit = 2;  // conduction angles in degrees
  ac.first_values = {100.0, 50.0, 400.0, 8.2, 20.0};
  ac.second_values = {50.0, 400.0, 1.0};
  ac.rows = {{4.0, 60.0}, {6.5, 90.0}, {9.0, 120.0}, {11.0, 150.0}, {12.5, 180.0}};
  c.machines = {dc, ac};
  return c;
}

namespace {

// The reason a database was not written, naming the file.
std::string reason(const formats::Outcome& o, const std::filesystem::path& file) {
  if (o.status == formats::Status::too_large) return file.string() + ": not written, " + o.detail;
  return o.detail;
}

}  // namespace

bool write_sample_databases(const std::filesystem::path& folder, std::string* error) {
  // Written through the checked writers: a value the file cannot carry is refused, never cut.
  const std::filesystem::path materials = folder / "Material.dbs", machines = folder / "Machine.dbs";
  const auto m = formats::write_material_database(materials, sample_materials());
  if (!m) {
    if (error) *error = reason(m, materials);
    return false;
  }
  const auto k = formats::write_machine_database(machines, sample_machines());
  if (!k) {
    if (error) *error = reason(k, machines);
    return false;
  }
  return true;
}

}  // namespace vestorin
