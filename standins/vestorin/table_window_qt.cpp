// The read-only table window on Qt.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "sample_databases.hpp"
#include "table_view.hpp"

namespace vestorin {

namespace {

// The bytes are decoded in the local 8-bit encoding, not as UTF-8.
QString q(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<int>(s.size())); }

void fill(QTableWidget& w, QLabel& note, const Table& t) {
  // clear() drops the earlier items and headers, since fill runs again after a sample is written;
  // a row shorter than the columns leaves its last cells empty.
  w.clear();
  w.setColumnCount(static_cast<int>(t.columns.size()));
  w.setRowCount(static_cast<int>(t.rows.size()));
  QStringList heads;
  for (const auto& c : t.columns) heads << q(c);
  w.setHorizontalHeaderLabels(heads);
  for (int r = 0; r < static_cast<int>(t.rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(t.rows[r].size()); ++c) w.setItem(r, c, new QTableWidgetItem(q(t.rows[r][c])));
  w.resizeColumnsToContents();
  note.setText(t.ok ? QString("%1 entries (read-only)").arg(t.rows.size()) : q(t.message));
}

}  // namespace

bool display_available() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* p = std::getenv("QT_QPA_PLATFORM");
  // Any one of the three variables set and non-empty counts as a display; unset and empty both
  // count as none.
  return (d && *d) || (w && *w) || (p && *p);
}

int show_table(const char* program_name, Table& t, int kind, const std::filesystem::path& path) {
  std::string name = program_name ? program_name : "vestorin";
  int argc = 1;
  // QApplication keeps argc and argv for its whole life, so name and argc must outlive app, as
  // they do here.
  char* argv[] = {name.data(), nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(q("vestorin - " + t.title));
  auto* layout = new QVBoxLayout(&window);
  auto* note = new QLabel(&window);
  auto* table = new QTableWidget(&window);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(note);
  layout->addWidget(table);
  if (!std::filesystem::exists(path)) {
    // Only a missing database may be created: an existing one is never overwritten from here.
    auto* sample = new QPushButton("Write sample database", &window);
    layout->addWidget(sample);
    // Capturing by reference holds because app.exec() runs the clicks inside this function. On
    // success t is re-read and shown, and the button is disabled so the new file is not written
    // again.
    QObject::connect(sample, &QPushButton::clicked, [&, sample] {
      const auto st = kind == 1 ? formats::write_material_database(path, sample_materials())
                                : formats::write_machine_database(path, sample_machines());
      if (!st) {
        QMessageBox::warning(&window, "vestorin", q("The sample database could not be written: " + st.detail));
        return;
      }
      t = read_table(kind, path);
      fill(*table, *note, t);
      sample->setEnabled(false);
    });
  }
  auto* close = new QPushButton("Close", &window);
  QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
  layout->addWidget(close);
  fill(*table, *note, t);
  window.resize(900, 360);
  window.show();
  // The exit code is what app.exec() returns, 0 when the window is closed.
  return app.exec();
}

}  // namespace vestorin
