#pragma once
// TDVMan: the second link of the media managers' chain.  Turns the DV frame
// records that reach its window into text events (WM_DV_CODE) and scene
// events (WM_DV_SCENE, second parameter LParam 0 start, 1 end).  Messages
// carry a copy of the TDVframeData in Data; a message without one is ignored.
// Main thread.

#include "uDVCodes.h"
#include "uGrapheMan.h"

namespace dd {

using TDVcodeEvent = std::function<void(const QString &aDateCodeStr, const QString &aTimecodeStr)>;
using TSceneEvent = std::function<void(const TDVframeData &aframeData)>;
using TNavEvent = std::function<void()>;


class TDVMan : public TGrapheMan {
    Q_OBJECT
public:
    explicit TDVMan(QObject *owner = nullptr);
    ~TDVMan() override;

    QString NoDatecodeStr;
    QString NoTimecodeStr;
    TDVcodeEvent OnDVcode;
    TSceneEvent OnSceneStart;
    TSceneEvent OnSceneEnd;
    // Declared for hosts; not raised here.
    TNavEvent OnNavStart;
    TNavEvent OnNavEnd;

    bool Enabled() const { return m_enabled; }

protected:
    void WndProc(TMessage &message) override;
    // A scene start arrived (after OnSceneStart); for descendants that keep
    // the scenes.  Default: nothing.
    virtual void SceneStarted(const TDVframeData &frame, std::int64_t streamTimeNs);

private:
    static const TDVframeData *RecordOf(const TMessage &message);
    bool m_enabled = true;
};

} // namespace dd
