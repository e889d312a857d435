#pragma once
// Access to the Qt backend's widgets for its own tests and the demo program: the widget of a
// control, of a dialog window, of the main area or a pane. Null when there is none.

class QMainWindow;
class QWidget;

namespace kit::qt {

QMainWindow* main_window_widget();
QWidget* dialog_widget(int dialog);
QWidget* field_widget(int dialog, int field);
QWidget* view_widget(int window);  // 0: the main area, else a pane handle

// Lets Qt deliver pending events (including posted layout and paint requests) without the
// program asking for a message; tests use it after driving widgets.
void process_pending_events();

}  // namespace kit::qt
