#pragma once
// The catalogue's tile: one line showing the ListName of a file record,
// bold on the info colour while selected.  Main thread only.

#include "uBloc.h"

#include <memory>

class QLabel;

namespace dd {

class TSRFichier;

class TSRFichierBloc : public TBorderBloc {
    Q_OBJECT
public:
    // The size of the main window's sample tile.
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 20;

    explicit TSRFichierBloc(QWidget *parent = nullptr);
    ~TSRFichierBloc() override;

    // The tile class for TBlocsFrame::SetBlocClass.
    static TBloc *Create(QWidget *parent);

    QLabel *labListName = nullptr;
    const TSRFichier &Record() const { return *m_record; }

    void SetSelected(bool selected) override;
    int GetNumero() const override;
    // Reads the file columns of a catalogue source's current row; another
    // kind of source leaves the tile as it was.
    void LoadFrom(TBlocsSource &source) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<TSRFichier> m_record;
};

} // namespace dd
