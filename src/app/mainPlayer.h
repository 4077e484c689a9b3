#pragma once
// The main window "mainform".

#include <QMainWindow>

namespace dd {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;
};

} // namespace dd
