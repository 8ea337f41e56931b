#pragma once
// The one exception hierarchy of the program. Every area derives its own
// class from Exception; messages are complete Polish sentences.

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Platform-level errors the calculations and helpers raise.
class EArgumentException : public Exception { using Exception::Exception; };
class EArgumentNullException : public EArgumentException { using EArgumentException::EArgumentException; };
class EArgumentOutOfRangeException : public EArgumentException { using EArgumentException::EArgumentException; };
class ERangeError : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
// An abort is a silent stop of an operation: handlers neither log nor show it.
class EAbort : public Exception { using Exception::Exception; };

// The text of any exception: the Polish message of ours, the library's text
// (UTF-8) of anything else.
inline QString ExceptionMessage(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}
