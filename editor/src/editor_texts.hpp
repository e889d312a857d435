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

// Surface layers.
inline constexpr const char* add_upper_layer_title = "Add upper layer...";
inline constexpr const char* add_lower_layer_title = "Add lower layer...";
inline constexpr const char* no_upper_layer =
    "No upper layer was added, because no surface meets the specifications. Try to increase range of faces [deg.] or "
    "remove eventual limitations in x, y or z";
inline constexpr const char* no_lower_layer =
    "No lower layer was added, because no surface meets the specifications. Try to increase range of faces [deg.] or "
    "remove eventual limitations in x, y or z";
inline constexpr const char* upper_layer_inverted =
    "No upper layer was added, because its elements would be inverted at a bend. Reduce the thickness or the range of "
    "faces [deg.]";
inline constexpr const char* lower_layer_inverted =
    "No lower layer was added, because its elements would be inverted at a bend. Reduce the thickness or the range of "
    "faces [deg.]";
inline constexpr const char* added_upper_layer = "Added upper layer";
inline constexpr const char* added_lower_layer = "Added lower layer";
inline constexpr const char* add_layer_title = "Add layer";
inline constexpr const char* layer_tool_connections_conflict =
    "This action may conflict with the specified tool connections for weld strength testing.";
inline constexpr const char* layer_reset_question =
    "Would you like to reset these tool connections and continue adding a layer?";

// The limits of the model files.
inline constexpr const char* too_many_nodes = "The model cannot have more than 99999 nodes or 99999 elements.";
inline constexpr const char* too_many_objects = "The model cannot have more than 99 objects.";

}  // namespace editor::text
