/*
 * Starts the window on the options' template and writes each changed template back to them.
 */
#include "htmlwindows/Form_Zertifikat.h"

#include "app/options/Unit_Options.h"
#include "boxwindows/Calib.Certificate.h"

#include <QCoreApplication>

TFormZertifikat::TFormZertifikat(QWidget *owner, TOptions &options)
    : TFormHTML(owner, QStringLiteral("Certif"),
                QCoreApplication::translate("Form_Zertifikat", "Kalibrierzertifikat")),
      FOptions(options)
{
    // Stores only the path: nothing runs yet and TemplateChanged is not called, so the options
    // stay unsaved here.
    SetTemplate(CertificateTemplateOf(options));
}

TPropList &TFormZertifikat::CertificateData()
{
    return PropList();
}

bool TFormZertifikat::CertificatePublished() const
{
    return IsPublished();
}

void TFormZertifikat::TemplateChanged()
{
    TFormHTML::TemplateChanged();
    FOptions.CalFile = Template();
    FOptions.Save();
}
