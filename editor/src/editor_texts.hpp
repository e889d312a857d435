#pragma once
// The model editor's texts and titles, as the program shows them.

namespace editor::text {

inline constexpr const char* interface_conditions = "Interface conditions:";
inline constexpr const char* category_and_material = "Category and materal:";
inline constexpr const char* kind_interface = "Interface";
inline constexpr const char* kind_electrode = "Electrode";
inline constexpr const char* kind_workpiece = "Workpiece";
inline constexpr const char* kind_coating = "Coating";
inline constexpr const char* model_file_unreadable = "File (*.dat) is damaged or contain inappropriate data";
inline constexpr const char* open_data_file_title = "Open data file...";
inline constexpr const char* model_save_failed = "The model file could not be saved";
inline constexpr const char* result_save_failed = "The initial result file could not be saved";
inline constexpr const char* save_title = "Define Model";

// The Yes/No conflict question: a sentence naming the conflict, two line breaks, the question.
inline constexpr const char* line_breaks = "\r\n\r\n";

}  // namespace editor::text
