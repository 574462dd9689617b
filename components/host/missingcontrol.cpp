// Asking the object runtime for each control's class object, and naming what is missing.
#include "components/host/missingcontrol.h"

#include "platform/com/comptr.h"
#include "platform/com/errortext.h"
#include "platform/com/library.h"
#include "platform/com/runtime.h"

#include <QStringList>

namespace tidewire::host {
namespace {

// Where the build and the package keep the components: beside the runtime library.
QString libraryPath(const HostedClass& control)
{
    const std::string runtime = com::libraryPathContaining(reinterpret_cast<const void*>(&CoGetClassObject));
    return QString::fromStdString(runtime.substr(0, runtime.rfind('/') + 1)) + QLatin1String(control.library);
}

QString missingText(const HostedClass& control, HRESULT hr)
{
    const QString what = QStringLiteral("The %1 (%2) ").arg(QLatin1String(control.name), QLatin1String(control.progId));
    QString reason = QString::fromStdString(com::comErrorText(hr)).trimmed();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    const QString why = hr == REGDB_E_CLASSNOTREG ? QStringLiteral("is not registered.")
                                                  : QStringLiteral("cannot be loaded: %1.").arg(reason);
    return what + why + QStringLiteral(" Register it with:\ntidewire-regsvr ") + libraryPath(control);
}

}  // namespace

QString missingControlsDetail(std::initializer_list<HostedClass> controls)
{
    QStringList missing;
    for (const HostedClass& control : controls) {
        com::ComPtr<IClassFactory> factory;
        const HRESULT hr = CoGetClassObject(control.clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                            factory.putVoid());
        if (FAILED(hr))
            missing << missingText(control, hr);
    }
    return missing.join(QStringLiteral("\n\n"));
}

}  // namespace tidewire::host
