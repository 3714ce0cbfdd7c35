# parcelo_precompile(<target> ENGINE|UI|TEST|TEST_GUI [REUSE_FROM <target>])
# Precompiled headers. Nearly every file parses the same Qt, QCoro, JSON and standard
# headers, which is about half of its compile time; a target parses them once into its
# header instead. REUSE_FROM shares one target's header with targets compiled with exactly
# the same flags and definitions (the test executables of one area); g++ ignores a header
# built with other flags, with an "invalid-pch" warning, and parses the headers again.
# Only standard and third-party headers belong here: a project header in a precompiled
# header would hide a missing include from the layering check. A header that only some
# files use stays out: loading a precompiled header costs every file of the target (g++'s
# for nlohmann/json alone takes 1 s to load, more than parsing it where it is used).
# Any change here: compare with scripts/build-times on two cold builds.
set(PARCELO_PCH_ENGINE
  <algorithm> <chrono> <cmath> <exception> <functional> <map> <memory> <optional>
  <stdexcept> <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QHostAddress> <QList> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <QVariant> <QVariantMap>
  <QCoro/QCoroTask> <QCoro/QCoroTimer>)
set(PARCELO_PCH_UI ${PARCELO_PCH_ENGINE}
  <QAbstractListModel> <QGuiApplication> <QQmlEngine> <QQuickItem> <QQuickWindow>
  <QtQml/qqml.h> <QtQml/qqmlregistration.h>)
set(PARCELO_PCH_TEST ${PARCELO_PCH_ENGINE}
  <QSignalSpy> <QTemporaryDir> <QTest> <gmock/gmock.h> <gtest/gtest.h>)
set(PARCELO_PCH_TEST_GUI ${PARCELO_PCH_TEST}
  <QAbstractListModel> <QGuiApplication> <QQmlEngine> <QQuickItem> <QQuickWindow>
  <QtQml/qqml.h>)

function(parcelo_precompile target kind)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${PARCELO_PCH_${kind}})
  endif()
endfunction()
