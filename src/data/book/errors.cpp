#include "book/errors.h"

ZavoraError::ZavoraError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString errorMessage(const std::exception &error)
{
    if (const auto *zavoraError = dynamic_cast<const ZavoraError *>(&error))
        return zavoraError->message();
    return QString::fromUtf8(error.what());
}
