#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace zolvent::core {

// Base of every error the libraries raise. The message names the object concerned
// (file, table, project) so that whoever reports it needs to add nothing.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// File-system failures: a folder or file that cannot be created, read or written.
class IoError : public Error {
public:
    using Error::Error;
};

// The description of any exception, as the error reporting shows it.
inline QString describe(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace zolvent::core
