#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Check.h"

#include <QString>

// Which template renders a data file: the processing instructions at the top of an XML file
// ("zel-app" with "progid=", "template=" or "plugin="; "mso-application" of office documents) and the
// registration area below HKEY_LOCAL_MACHINE\Software\Wendrasoll\ZelApp: "ProgId\<id>" with the values
// "Template", "Type" and "Plugin", "Template\<name>" and "Plugin\<name>" with their default values.
// Missing keys and values never raise.

// Takes the pseudo-attribute of each "zel-app" instruction (only the first of an instruction counts) and
// stops at "mso-application".
class TProcInstrHandler : public TNoRefCountIntObject, public IProcInstrHandler
{
public:
    bool ProcessingInstruction(const QString &target, const QString &data) override;
    TProcInstr Instructions;
};

// The instructions of a file; without program id and template, the file's extension with its dot is the
// program id.
void ReadProcInstr(const QString &fileName, TProcInstr &info);
// The registered template, document type and plug-in of a program id; false without its key.
bool ReadProgIdInfo(const QString &progId, TProgInfo &info);
// The registered file of a template name; the name itself when it is not registered.
QString GetTemplateFile(const QString &name);
// The registered library file of a plug-in name; false when it has none.
bool GetPluginFile(const QString &name, QString &value);
