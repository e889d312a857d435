#pragma once
// The texts held for the whole run and handed to the subsystems: the files of the current case, the
// legend and axis titles, the last image file name and the main window's title.

#include <string>

namespace core {

struct CaseFilePaths {
  std::string data_file;
  std::string model_file;
  std::string result_file;
  std::string batch_file;
  std::string run_data_file;  // where the simulation start's chooser begins: the data file it chose last
  std::string object_file;
  std::string axis_title_x, axis_title_y;
  std::string image_file;       // shared by both image exports; keeps the last name chosen
  std::string view_frame_file;  // where the view frame choosers start; keeps the last name chosen
  std::string title = "KALVEN(R) 3D";
};

}  // namespace core
