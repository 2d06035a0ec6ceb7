// SPDX-License-Identifier: MIT
#pragma once

#include <QQmlEngine>
#include <QVariant>
#include <QtGlobal>

namespace qvn::QmlServices {

// Hands what a program owns (a screen's services, the shell's model) to the objects its QML
// engine makes, without a global: the owner puts a pointer on the engine before QML loads, and
// an object made by QML reads it once it knows its engine (`QQmlParserStatus::classBegin`, or
// a singleton's `create`). Two engines, two sets; a test puts its own on its own engine.
// Each kind `T` names its slot with `T::kQmlServicesName`, a string literal. The owner keeps
// what it put alive for as long as the engine may make objects; the engine never owns it.
// Main thread only, like the engine.

template <typename T> void put(QQmlEngine &engine, T *services)
{
    engine.setProperty(T::kQmlServicesName, QVariant::fromValue(reinterpret_cast<quintptr>(services)));
}

/// Says on `engine` that objects needing `T` are made there on purpose without it (they stay
/// inert), so they need not report a wiring fault.
template <typename T> void withhold(QQmlEngine &engine)
{
    engine.setProperty(T::kQmlServicesName, QVariant::fromValue(QStringLiteral("withheld")));
}

/// Whether the engine that made `madeByQml` says `T` is withheld there.
template <typename T> [[nodiscard]] bool withheld(const QObject *madeByQml)
{
    const QQmlEngine *engine = madeByQml ? qmlEngine(madeByQml) : nullptr;
    return engine && engine->property(T::kQmlServicesName).typeId() == QMetaType::QString;
}

/// What `engine` holds for `T`; null without an engine, when nothing was put or it is withheld.
template <typename T> [[nodiscard]] T *of(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    const QVariant held = engine->property(T::kQmlServicesName);
    if (held.typeId() != qMetaTypeId<quintptr>())
        return nullptr;
    return reinterpret_cast<T *>(held.template value<quintptr>());
}

/// What the engine that made `madeByQml` holds for `T`; null for an object QML did not make.
template <typename T> [[nodiscard]] T *of(const QObject *madeByQml)
{
    return madeByQml ? of<T>(qmlEngine(madeByQml)) : nullptr;
}

/// For a screen QML made (call from `classBegin`): its services. Null when its engine withholds
/// them; when nothing was put, a wiring fault: a critical message, which stops a debug build.
/// `screen` names it in the message.
template <typename T> [[nodiscard]] T *required(const QObject *madeByQml, const char *screen)
{
    T *services = of<T>(madeByQml);
    if (!services && !withheld<T>(madeByQml)) {
        qCritical("%s was made without its services: the program puts them on the QML engine "
                  "before loading",
            screen);
        Q_ASSERT_X(false, screen, "made without its services");
    }
    return services;
}

} // namespace qvn::QmlServices
