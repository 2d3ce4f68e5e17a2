# Precompiled headers for the programs on Qt: the standard library, Qt and test headers that most of
# their files include, read once per program instead of once per file (a file of the window layer
# spent more than half of its compile time in Qt's headers). Each program precompiles its own set
# with its own flags. The layers below Qt and their tests do without: their headers are light.
#
# The headers are forced into every file of the program, which would hide a missing #include:
# clang-tidy (scripts/lint.sh) compiles every file without them, so a missing one fails the lint.
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to build without.
#
# GCC 12 does not carry #pragma GCC diagnostic through a precompiled header, and libstdc++'s
# <bits/char_traits.h> uses one to silence -Warray-bounds, -Wstringop-overflow and
# -Wstringop-overread on its own copies, which GCC 12 flags falsely once they are inlined into a
# std::string's move. Read from a precompiled header, they fire on our code (three files when this
# was written), so the precompiled programs turn those three off; the layers below Qt keep them.
#
# Usage: tw_precompile(<target> QT Core|Widgets [QTEST] [GTEST])
#   QT Core      Qt Core's everyday classes (the store and its tests)
#   QT Widgets   those and Qt Widgets' (the window layer, the application, the gallery, their tests)
#   QTEST        Qt Test (programs that link Qt6::Test)
#   GTEST        GoogleTest (the test programs)

set(TW_PCH_STD <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string>
               <string_view> <utility> <vector>)
set(TW_PCH_QT_CORE <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QPointer> <QString>
                   <QStringList> <QTimer> <QUrl> <QVariant>)
set(TW_PCH_QT_WIDGETS <QAbstractButton> <QApplication> <QEvent> <QFontMetricsF> <QHBoxLayout>
                      <QImage> <QMenu> <QPainter> <QPainterPath> <QVBoxLayout> <QWidget>)

function(tw_precompile target)
  cmake_parse_arguments(ARG "QTEST;GTEST" "QT" "" ${ARGN})
  if(ARG_QT STREQUAL "Core")
    set(_headers ${TW_PCH_STD} ${TW_PCH_QT_CORE})
  elseif(ARG_QT STREQUAL "Widgets")
    set(_headers ${TW_PCH_STD} ${TW_PCH_QT_CORE} ${TW_PCH_QT_WIDGETS})
  else()
    message(FATAL_ERROR "tw_precompile: QT takes Core or Widgets")
  endif()
  if(ARG_QTEST)
    list(APPEND _headers <QSignalSpy> <QTest>)
  endif()
  if(ARG_GTEST)
    list(APPEND _headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                                             -Wno-stringop-overread)
  endif()
endfunction()
