#pragma once

#include "foundation/logging/Logging.HandlerOf.h"
#include "foundation/logging/Logging.Provider.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A log-type enumeration of the tests' own: tlMain lines with tlDetail lines merged into them.
MORV_ENUM(TTestLog, tlNone, tlMain, tlDetail, tlOther, tlTicker);
using TTestLogs = TEnumSetOf<TTestLog>;
using TTestHandler = TLogHandlerOf<TTestLog, TTestLogs>;

// Waits, letting the thread's events run, until done answers true or the time is up.
bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10));

QByteArray ReadFileBytes(const QString &path);
// The lines of a text log (UTF-8, CR LF), without the byte-order mark.
QStringList ReadTextLog(const QString &path);

// One record of a tagged stream: its tag, and for tags 0 to 2, 4 and 7 to 9 the item or the text.
struct TTagRecord
{
    int Tag = -1;
    QString Text;
    std::shared_ptr<TLogItem> Item;
    QByteArray Raw; // the bytes of tags 5 and 6 behind the tag
};

// Reads a whole tagged stream with the family's item classes. Tag 5 is read with the stream form that
// TLogStreamWriter writes and fails the test when it does not fit.
std::vector<TTagRecord> ReadTagRecords(const QByteArray &bytes, const TLogFamily &family);

// Builder and view settings as a log's configuration would give them.
class TTestProperties : public ILogProperties
{
public:
    TBuilderProps Builder;
    TViewProps View;
    TManagerType Manager = mtStandard;
    TAgentProps Agents;

    TBuilderProps GetBuilderProps() const override { return Builder; }
    TManagerType GetAgentProps(TAgentProps &props) const override
    {
        props = Agents;
        return Manager;
    }
    TViewProps GetViewProps() const override { return View; }
};
