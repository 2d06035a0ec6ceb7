// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

namespace qvn {

/// A JSON value that does not fit the record it is read into. `message()` names the place
/// ("legs[2].coords: expected a number") and becomes the detail of the client's decoding error.
class JsonDecodeError : public std::runtime_error
{
public:
    explicit JsonDecodeError(const QString &problem, const QString &path = {})
        : std::runtime_error(problem.toStdString())
        , m_problem(problem)
        , m_path(path)
    {
    }

    /// The same error one level further out: `key` is prefixed to the path.
    [[nodiscard]] JsonDecodeError inside(const QString &key) const
    {
        if (m_path.isEmpty())
            return JsonDecodeError(m_problem, key);
        const QString sep = m_path.startsWith(u'[') ? QString() : QStringLiteral(".");
        return JsonDecodeError(m_problem, key + sep + m_path);
    }

    [[nodiscard]] QString message() const
    {
        return m_path.isEmpty() ? m_problem : m_path + QStringLiteral(": ") + m_problem;
    }

private:
    QString m_problem;
    QString m_path;
};

} // namespace qvn
