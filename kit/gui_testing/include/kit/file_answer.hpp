#pragma once
// A file chooser of the Qt backend answered by a GUI test as a user would answer it: the name typed into
// the chooser's name field, then accepted.
#include <QAbstractItemView>
#include <QDialog>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QString>
#include <string>

namespace kit::gui_testing {

inline void answer_file_dialog(QFileDialog& f, const std::string& path) {
  const QString name = QString::fromStdString(path);
  f.selectFile(name);
  // selectFile() leaves the name field alone once the field has the focus, and a row the chooser
  // selected by itself (its first name, once the folder has loaded) wins over the typed name: on a
  // busy machine either happens before the answer comes, so both are set here directly.
  for (QAbstractItemView* v : f.findChildren<QAbstractItemView*>())
    if ((v->objectName() == QLatin1String("listView") || v->objectName() == QLatin1String("treeView")) &&
        v->selectionModel())
      v->selectionModel()->clearSelection();
  if (auto* edit = f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
  static_cast<QDialog&>(f).accept();
}

}  // namespace kit::gui_testing
