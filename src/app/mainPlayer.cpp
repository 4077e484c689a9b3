#include "mainPlayer.h"

#include "uVersion.h"

namespace dd {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(FullCaption());
    resize(960, 640);
}

TMainForm::~TMainForm() = default;

} // namespace dd
