/*
 * Holds every fixed message, box title and Yes/No question part of the model editor as inline
 * constexpr C strings in editor::text, so each file that includes the header uses the same text
 * without a separate definition. Line breaks inside a message are written as \r\n. A few entries
 * are small arrays, where the caller picks the text by the width field or the mirror plane
 * concerned. Titles are kept apart from messages, so one title can serve several messages of the
 * same action.
 */
#pragma once
// The model editor's texts and titles, as the program shows them.

namespace editor::text {

// Labels of the interface-condition and category/material areas of the editor.
inline constexpr const char* interface_conditions = "Interface conditions:";
inline constexpr const char* category_and_material = "Category and materal:";
// Names of the four object kinds as the user sees them.
inline constexpr const char* kind_interface = "Interface";
inline constexpr const char* kind_electrode = "Electrode";
inline constexpr const char* kind_workpiece = "Workpiece";
inline constexpr const char* kind_coating = "Coating";
// Shown when a model data file cannot be read; open_data_file_title heads the box used to pick
// such a file.
inline constexpr const char* model_file_unreadable = "File (*.dat) is damaged or contain inappropriate data";
inline constexpr const char* open_data_file_title = "Open data file...";
// The two save failures, the model file and the initial result file, are reported under
// save_title.
inline constexpr const char* model_save_failed = "The model file could not be saved";
inline constexpr const char* result_save_failed = "The initial result file could not be saved";
inline constexpr const char* save_title = "Define Model";

// The Yes/No conflict question: a sentence naming the conflict, two line breaks, the question.
inline constexpr const char* line_breaks = "\r\n\r\n";
// One of these two sentences opens the conflict question: the first when tool connections for
// strength testing are affected, the second when existing weld nuggets are. The action's own
// question follows after line_breaks.
inline constexpr const char* tool_connections_conflict =
    "This action may conflict with the specified tool connections for weld strength testing.";
inline constexpr const char* existing_connections_conflict =
    "This action may conflict with the definitions of existing weld nuggets.";

// Moving the active object.
inline constexpr const char* move_title = "Move object";
// The coordinate range is part of the wording, so it has to be kept in step with the numeric limit
// wherever that limit is checked.
inline constexpr const char* outside_model_space =
    "Coordinates are limited to -1.0E+09 to 1.0E+09 mm, and this would take the object beyond them.\r\n"
    "The object stays where it is.";
// The tool counterpart of move_title and outside_model_space, with the same range in the wording.
inline constexpr const char* move_tool_title = "Move tool";
inline constexpr const char* tool_outside_model_space =
    "Coordinates are limited to -1.0E+09 to 1.0E+09 mm, and this would take the tool beyond them.\r\n"
    "The tool stays where it is.";
// Title for both groups of width messages below.
inline constexpr const char* update_size_title = "Update size";
// By width field: "Specify width 1", "Specify width 2".
inline constexpr const char* tool_width_not_above_zero[2] = {
    "The width in \"Specify width 1\" must be above 0 mm.\r\nThe tool keeps its size.",
    "The width in \"Specify width 2\" must be above 0 mm.\r\nThe tool keeps its size."};
// Index 0 belongs to "Specify width 1" and index 1 to "Specify width 2", in the same order as
// tool_width_not_above_zero. This is the second check: the width is too small for the tool's
// position and would leave a side with no length.
inline constexpr const char* tool_width_too_small[2] = {
    "The width in \"Specify width 1\" is too small for the tool's position: its side would have no length.\r\n"
    "The tool keeps its size.",
    "The width in \"Specify width 2\" is too small for the tool's position: its side would have no length.\r\n"
    "The tool keeps its size."};
// The questions that follow a conflict sentence when moving; the first resets tool connections,
// the second existing nugget definitions.
inline constexpr const char* move_tool_question =
    "Would you like to reset these tool connections and continue moving the object?";
inline constexpr const char* move_nugget_question =
    "Would you like to reset these definitions and continue moving the object?";

// Mirroring the active object.
inline constexpr const char* mirror_title = "Mirror object";
// The question that follows a tool-connection conflict sentence when mirroring.
inline constexpr const char* mirror_tool_question =
    "Would you like to reset these tool connections and continue mirroring the object?";
// The reasons a mirror is refused: the object already has layers, is joined, or shares nodes with
// another object.
inline constexpr const char* mirror_layered = "Object has to be mirrored before adding coatings or interfaces";
inline constexpr const char* mirror_joined = "Object has to be mirrored before joining with another object";
inline constexpr const char* mirror_shared_nodes = "Object shares nodes with another object and cannot be mirrored";
// Index 0 is the xy-plane (z=0), 1 the yz-plane (x=0) and 2 the zx-plane (y=0). mirror_below uses
// the same order, so one plane index selects the matching pair of messages.
inline constexpr const char* mirror_no_face[3] = {"At least one element face has to be located in the xy-plane (z=0)",
                                                  "At least one element face has to be located in the yz-plane (x=0)",
                                                  "At least one element face has to be located in the zx-plane (y=0)"};
inline constexpr const char* mirror_below[3] = {"No nodes can be located below the xy-plane (z<0)",
                                                "No nodes can be located below the yz-plane (x<0)",
                                                "No nodes can be located below the zx-plane (y<0)"};

// Deleting the active object.
inline constexpr const char* delete_title = "Delete object...";
// Refusal when the object to delete is the last electrode or workpiece left.
inline constexpr const char* delete_last_solid = "At least one electrode or workpiece has to remain";

// Materials.
inline constexpr const char* material_title = "Material database...";
inline constexpr const char* material_missing = "Material does not exist.";

// Surface layers.
inline constexpr const char* add_upper_layer_title = "Add upper layer...";
inline constexpr const char* add_lower_layer_title = "Add lower layer...";
// The upper and lower versions differ only in the layer named. The messages for a missing surface
// point the user at the face-angle range and the x, y, z limits.
inline constexpr const char* no_upper_layer =
    "No upper layer was added, because no surface meets the specifications. Try to increase range of faces [deg.] or "
    "remove eventual limitations in x, y or z";
inline constexpr const char* no_lower_layer =
    "No lower layer was added, because no surface meets the specifications. Try to increase range of faces [deg.] or "
    "remove eventual limitations in x, y or z";
// Reported instead of a layer whose elements would invert at a bend; the suggested remedy is a
// thinner layer or a narrower face range.
inline constexpr const char* upper_layer_inverted =
    "No upper layer was added, because its elements would be inverted at a bend. Reduce the thickness or the range of "
    "faces [deg.]";
inline constexpr const char* lower_layer_inverted =
    "No lower layer was added, because its elements would be inverted at a bend. Reduce the thickness or the range of "
    "faces [deg.]";
// Confirmations after a layer is added; add_layer_title heads the conflict question for layers.
inline constexpr const char* added_upper_layer = "Added upper layer";
inline constexpr const char* added_lower_layer = "Added lower layer";
inline constexpr const char* add_layer_title = "Add layer";
inline constexpr const char* layer_reset_question =
    "Would you like to reset these tool connections and continue adding a layer?";

// Adding a library object.
inline constexpr const char* add_object_question_title = "Add object";
inline constexpr const char* add_object_title = "Add object...";
inline constexpr const char* open_title = "Open...";
inline constexpr const char* object_reset_tool_question =
    "Would you like to reset these tool connections and continue adding an object?";
inline constexpr const char* object_reset_existing_question =
    "Would you like to reset these definitions and continue moving the object?";
// Problems with an object file: unreadable data, an object without a mesh, or a mesh that fails
// the edge or element-condition tests.
inline constexpr const char* damaged_object = "File is damaged or contain inappropriate data";
inline constexpr const char* not_meshed = "Object is not yet meshed";
inline constexpr const char* edges_not_satisfied =
    "Mesh does not satisfy all edges. Please consider remeshing this object.";
inline constexpr const char* element_test_failed =
    "Mesh did not pass element condition test. Please consider remeshing this object.";

// The limits of the model files.
inline constexpr const char* too_many_nodes = "The model cannot have more than 99999 nodes or 99999 elements.";
inline constexpr const char* too_many_objects = "The model cannot have more than 99 objects.";

// Joining two objects.
inline constexpr const char* join_title = "Join objects";
inline constexpr const char* join_two_upper = "Only one of the objects can have an upper layer";
inline constexpr const char* join_two_lower = "Only one of the objects can have a lower layer";
inline constexpr const char* join_no_surface = "Unidentified surface of at least one object";
inline constexpr const char* join_no_shared_faces =
    "The two selected objects do not share any element faces and cannot be joined";
// Asks for a fresh joining evaluation when the model has changed since the last one.
inline constexpr const char* join_model_changed =
    "The model has changed since the evaluation. Please evaluate joining again.";
inline constexpr const char* join_would_invert = "The objects cannot be joined without inverting elements.";
inline constexpr const char* joined_object_name = "Joined object";

// Closing gaps and existing connections.
inline constexpr const char* gaps_title = "Close gaps before defining existing welds";
// include_connections_changed passes gaps_conflict and gaps_question to ask_conflict under
// gaps_title. It shows gaps_not_closed when close_gaps_or_keep_model fails and the model has been
// put back.
inline constexpr const char* gaps_conflict =
    "Closing gaps between objects is required before existing weld nuggets can be defined.";
inline constexpr const char* gaps_question = "Would you like to close the gaps to proceed?";
inline constexpr const char* gaps_not_closed =
    "The gaps between the objects could not be closed. The model was left unchanged.";

}  // namespace editor::text
