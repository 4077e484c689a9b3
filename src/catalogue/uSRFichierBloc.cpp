/*
 * A one-line tile that owns its own TSRFichier record and a label covering the tile except a
 * 4-pixel left margin. LoadFrom copies the current row of a catalogue source into the record and
 * shows its ListName. SetSelected restyles only the label: background colour and bold weight.
 */
#include "uSRFichierBloc.h"

#include "uColor.h"
#include "uSRFichier.h"
#include "uTableSource.h"

#include <QLabel>

namespace dd {

TSRFichierBloc::TSRFichierBloc(QWidget *parent)
    : TBorderBloc(parent)
    , labListName(new QLabel(this))
    , m_record(std::make_unique<TSRFichier>())
{
    // The border shape is hidden, so the label's background is the tile's only visible fill.
    BorderShape->hide();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    labListName->setFont(font);
    labListName->setAutoFillBackground(true);
    labListName->setTextFormat(Qt::PlainText);
    labListName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = labListName->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(clBlack));
    labListName->setPalette(palette);
    // Applies the unselected background and normal weight from the start, so a new tile looks like
    // any deselected one.
    SetSelected(false);
}

TSRFichierBloc::~TSRFichierBloc() = default;

TBloc *TSRFichierBloc::Create(QWidget *parent)
{
    return new TSRFichierBloc(parent);
}

void TSRFichierBloc::SetSelected(bool selected)
{
    TBorderBloc::SetSelected(selected);
    QPalette palette = labListName->palette();
    palette.setColor(QPalette::Window, ColorToQColor(selected ? TColor(clInfoBk) : TColor(cl3DLight)));
    labListName->setPalette(palette);
    QFont font = labListName->font();
    font.setBold(selected);
    labListName->setFont(font);
}

int TSRFichierBloc::GetNumero() const
{
    return m_record->Numero;
}

void TSRFichierBloc::LoadFrom(TBlocsSource &source)
{
    auto *table = dynamic_cast<TTableSource *>(&source);
    if (!table)
        return;
    m_record->ReadFrom(*table);
    labListName->setText(m_record->ListName);
}

void TSRFichierBloc::resizeEvent(QResizeEvent *event)
{
    TBorderBloc::resizeEvent(event);
    // Clamped at zero because a tile narrower than the 4-pixel margin would otherwise give the
    // label a negative width.
    labListName->setGeometry(4, 0, std::max(0, width() - 4), height());
}

} // namespace dd
