#!/usr/bin/env bash
# Builds the Qt that the Windows program links: qtbase, static, for 64-bit
# Windows with MinGW-w64, from Debian's own source package of the Qt that
# Debian installs here (whose moc, rcc and uic the cross build runs). Only
# Core, Gui, Widgets, Test, the windows platform plugin and the Windows
# styles are built.
#
# The result is cached outside the clone, in
#   ${XDG_CACHE_HOME:-$HOME/.cache}/quillon-conf/qt-<version>-mingw-w64-<hash>
# where <hash> is taken from this script, so a changed configuration builds
# anew and every clone on the machine shares one build. A build that did not
# finish never takes that name: it is made in a temporary folder beside it
# and renamed at the end. Prints the Qt prefix as its last line; the build's
# output goes to a log file beside it. With --prefix it only prints where
# that Qt is (or would be), and builds nothing.
set -euo pipefail

# The whole script is read before it runs: a checkout that changes it during
# the long build does not change what the running build does.
main() {
  cd "$(dirname "$0")/.."

  readonly QT_VERSION=6.4.2
  readonly HOST_PREFIX=/usr
  readonly HOST_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake

  # The one place that names the cached Qt: cmake/mingw-w64.cmake asks here.
  key=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)
  cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/quillon-conf
  prefix=$cache_root/qt-$QT_VERSION-mingw-w64-$key
  if [[ ${1:-} == --prefix ]]; then
    echo "$prefix"
    return 0
  fi

  scripts/deps.sh build window windows qt-source >&2

  host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  if [[ $host_version != "$QT_VERSION"+* ]]; then
    echo "build-qt-windows.sh: Debian's Qt is $host_version, not $QT_VERSION:" \
         "its host tools would not match this Qt" >&2
    exit 1
  fi

  log=$prefix.log
  mkdir -p "$cache_root"

  # Two runs on one machine (two clones, say) build it once: the second waits.
  exec 9>"$prefix.lock"
  if ! flock -n 9; then
    echo "build-qt-windows.sh: waiting for another build of Qt into" \
         "$prefix to finish (a first build takes minutes)" >&2
  fi
  if ! flock -w 7200 9; then
    echo "build-qt-windows.sh: $prefix.lock stays taken" >&2
    exit 1
  fi
  if [[ -x $prefix/bin/qt-cmake ]]; then
    echo "$prefix"
    exit 0
  fi

  # apt-get source needs a deb-src entry. Debian's archive serves the sources
  # beside the binaries: add one for each Debian entry that is there. Only
  # this needs root: another user builds Qt into a cache of their own once
  # the entries are there.
  add_source_entries() {
    local as_root=()
    if [[ $(id -u) -ne 0 ]]; then
      if ! command -v sudo >/dev/null; then
        echo "build-qt-windows.sh: need root or sudo to add Debian's sources" >&2
        return 1
      fi
      as_root=(sudo)
    fi
    local entries
    entries=$(mktemp)
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
      [[ -e $file ]] || continue
      # One deb822 paragraph at a time; only enabled Debian ones, as deb-src.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /URIs:[^\n]*debian\.org/ && /Types:[^\n]*deb([ \n]|$)/ && !/Enabled: *no/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" >>"$entries"
    done
    if [[ -f /etc/apt/sources.list ]]; then
      sed -n 's/^[[:space:]]*deb\([[:space:]].*debian\.org.*\)$/deb-src\1/p' \
          /etc/apt/sources.list >>"$entries.list"
    fi
    local target=/etc/apt/sources.list.d/quillon-conf-deb-src
    [[ -s $entries ]] && "${as_root[@]}" install -m 644 "$entries" "$target.sources"
    [[ -s $entries.list ]] && "${as_root[@]}" install -m 644 "$entries.list" "$target.list"
    rm -f "$entries" "$entries.list"
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
  }

  work=$(mktemp -d "$cache_root/.qt-build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  echo "Building Qt $QT_VERSION for Windows into $prefix (log: $log)" >&2
  started=$SECONDS

  fail() {
    echo "build-qt-windows.sh: $1; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  }

  # Each step's output goes to the log; a failing step shows its end.
  step() {
    local what=$1
    shift
    "$@" >>"$log" 2>&1 || fail "$what failed"
  }
  : >"$log"

  if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'
  then
    step "adding Debian's source archive" add_source_entries
  fi
  # The source of exactly the Qt installed here.
  (cd "$work" && step "downloading Debian's qt6-base source" \
     apt-get source --only-source --download-only "qt6-base=$host_version")
  step "unpacking Debian's qt6-base source" \
    dpkg-source -x "$work"/qt6-base_*.dsc "$work/src"
  # Whoever builds it, wherever, whenever: the same bytes. Every time Qt's
  # build writes (rcc's file dates, the gzip header of the mime database)
  # is the source package's own date.
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -STimestamp)
  export SOURCE_DATE_EPOCH

  # A top-level window's first show probes the GPU
  # (GpuDescription::detect(): Direct3D 9, and under Wine Mesa, LLVM and
  # Vulkan, half a second and 85 MiB) to place OpenGL windows on the screen
  # of a hybrid-graphics machine's GPU (QTBUG-50371). Only windows that draw
  # with OpenGL need that screen; the others are placed where they ask.
  cat >"$work/qt-gl-screen.patch" <<'EOF'
--- a/src/plugins/platforms/windows/qwindowswindow.cpp
+++ b/src/plugins/platforms/windows/qwindowswindow.cpp
@@ -666,6 +666,11 @@
     if (!w || w->type() != Qt::Window)
         return orgPos;
 
+    // The GPU's screen matters to OpenGL windows alone; finding it loads
+    // Direct3D 9.
+    if (w->surfaceType() != QSurface::OpenGLSurface)
+        return orgPos;
+
     // Workaround for QTBUG-50371
     const QScreen *screenForGL = QWindowsWindow::forcedScreenForGLWindow(w);
     if (!screenForGL)
EOF
  step "patching Qt" patch -d "$work/src" -p1 --forward --batch \
    -i "$work/qt-gl-screen.patch"

  # The file dialog stores its history, last folder and view in the user's
  # settings (on Windows, the registry key HKCU\Software\QtProject) when
  # it is destroyed, and reads them, which makes the key, when it is made.
  # The program this Qt is built for keeps nothing between runs.
  cat >"$work/qt-file-dialog-settings.patch" <<'EOF'
--- a/src/widgets/dialogs/qfiledialog.cpp
+++ b/src/widgets/dialogs/qfiledialog.cpp
@@ -2784,6 +2784,9 @@
 void QFileDialogPrivate::saveSettings()
 {
     Q_Q(QFileDialog);
+    // This Qt's one program keeps nothing between runs.
+    if (true)
+        return;
     QSettings settings(QSettings::UserScope, "QtProject"_L1);
     settings.beginGroup("FileDialog"_L1);
 
@@ -2807,6 +2810,9 @@
 bool QFileDialogPrivate::restoreFromSettings()
 {
     Q_Q(QFileDialog);
+    // Nor does it read another program's: opening the settings makes their key.
+    if (true)
+        return true;
     QSettings settings(QSettings::UserScope, "QtProject"_L1);
     if (!settings.childGroups().contains("FileDialog"_L1))
         return false;
EOF
  step "patching Qt" patch -d "$work/src" -p1 --forward --batch \
    -i "$work/qt-file-dialog-settings.patch"

  # Built without the parts the features below leave out, two headers of the
  # styles no longer get QHash, which they use, through another header.
  cat >"$work/qt-styles-qhash.patch" <<'EOF'
--- a/src/widgets/styles/qcommonstyle_p.h
+++ b/src/widgets/styles/qcommonstyle_p.h
@@ -11,6 +11,7 @@
 #include "qstyleanimation_p.h"
 #endif
 #include "qstyleoption.h"
+#include <QtCore/qhash.h>
 
 QT_BEGIN_NAMESPACE
 
--- a/src/widgets/styles/qpixmapstyle_p_p.h
+++ b/src/widgets/styles/qpixmapstyle_p_p.h
@@ -7,6 +7,7 @@
 #include <QtWidgets/private/qtwidgetsglobal_p.h>
 #include "qpixmapstyle_p.h"
 #include "qcommonstyle_p.h"
+#include <QtCore/qhash.h>
 
 QT_BEGIN_NAMESPACE
 
EOF
  step "patching Qt" patch -d "$work/src" -p1 --forward --batch \
    -i "$work/qt-styles-qhash.patch"

  # What UI Automation gives screen readers: a description is also the
  # help text that some of them read instead, and its change is told (both
  # properties); a radio button says its place in its group
  # (PositionInSet, SizeOfSet), which Qt leaves empty.
  cat >"$work/qt-uia.patch" <<'EOF'
--- a/src/plugins/platforms/windows/uiautomation/qwindowsuiaaccessibility.cpp
+++ b/src/plugins/platforms/windows/uiautomation/qwindowsuiaaccessibility.cpp
@@ -141,6 +141,9 @@
     case QAccessible::NameChanged:
         QWindowsUiaMainProvider::notifyNameChange(event);
         break;
+    case QAccessible::DescriptionChanged:
+        QWindowsUiaMainProvider::notifyDescriptionChange(event);
+        break;
     case QAccessible::SelectionAdd:
         QWindowsUiaMainProvider::notifySelectionChange(event);
         break;
--- a/src/plugins/platforms/windows/uiautomation/qwindowsuiamainprovider.cpp
+++ b/src/plugins/platforms/windows/uiautomation/qwindowsuiamainprovider.cpp
@@ -189,6 +189,21 @@
     }
 }
 
+// A description is read as either property: both change.
+void QWindowsUiaMainProvider::notifyDescriptionChange(QAccessibleEvent *event)
+{
+    if (QAccessibleInterface *accessible = event->accessibleInterface()) {
+        if (QWindowsUiaMainProvider *provider = providerForAccessible(accessible)) {
+            VARIANT oldVal, newVal;
+            clearVariant(&oldVal);
+            setVariantString(accessible->text(QAccessible::Description), &newVal);
+            for (PROPERTYID property : { UIA_FullDescriptionPropertyId, UIA_HelpTextPropertyId })
+                QWindowsUiaWrapper::instance()->raiseAutomationPropertyChangedEvent(provider, property, oldVal, newVal);
+            ::SysFreeString(newVal.bstrVal);
+        }
+    }
+}
+
 void QWindowsUiaMainProvider::notifySelectionChange(QAccessibleEvent *event)
 {
     if (QAccessibleInterface *accessible = event->accessibleInterface()) {
@@ -422,8 +437,35 @@
             setVariantI4(controlType, pRetVal);
         }
         break;
-    case UIA_HelpTextPropertyId:
-        setVariantString(accessible->text(QAccessible::Help), pRetVal);
+    case UIA_HelpTextPropertyId: {
+        // Screen readers that read no FullDescription read the description
+        // here.
+        QString help = accessible->text(QAccessible::Help);
+        if (help.isEmpty())
+            help = accessible->text(QAccessible::Description);
+        setVariantString(help, pRetVal);
+        break;
+    }
+    case UIA_PositionInSetPropertyId:
+    case UIA_SizeOfSetPropertyId:
+        // A radio button's place among the radio buttons of its group.
+        if (accessible->role() == QAccessible::RadioButton) {
+            QAccessibleInterface *group = accessible->parent();
+            if (group && group->role() == QAccessible::Grouping) {
+                int position = 0;
+                int size = 0;
+                for (int i = 0, count = group->childCount(); i < count; ++i) {
+                    QAccessibleInterface *sibling = group->child(i);
+                    if (sibling && sibling->role() == QAccessible::RadioButton) {
+                        ++size;
+                        if (sibling->object() == accessible->object())
+                            position = size;
+                    }
+                }
+                if (position > 0)
+                    setVariantI4(idProp == UIA_PositionInSetPropertyId ? position : size, pRetVal);
+            }
+        }
         break;
     case UIA_HasKeyboardFocusPropertyId:
         if (topLevelWindow) {
--- a/src/plugins/platforms/windows/uiautomation/qwindowsuiamainprovider.h
+++ b/src/plugins/platforms/windows/uiautomation/qwindowsuiamainprovider.h
@@ -33,6 +33,7 @@
     static void notifyStateChange(QAccessibleStateChangeEvent *event);
     static void notifyValueChange(QAccessibleValueChangeEvent *event);
     static void notifyNameChange(QAccessibleEvent *event);
+    static void notifyDescriptionChange(QAccessibleEvent *event);
     static void notifySelectionChange(QAccessibleEvent *event);
     static void notifyTextChange(QAccessibleEvent *event);
 
EOF
  step "patching Qt" patch -d "$work/src" -p1 --forward --batch \
    -i "$work/qt-uia.patch"

  cat >"$work/toolchain.cmake" <<'EOF'
  set(CMAKE_SYSTEM_NAME Windows)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
  set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
  set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
  set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

  # The bundled third-party libraries throughout: MinGW's own zlib, say, would
  # make the program need its DLL. OpenGL ("dynamic") and Direct2D stay on: the
  # windows platform plugin of this version does not build or link without.
  # Debian's source has no tablet library (wintab.h).
  features=(
    dbus sql network printsupport xml icu concurrent tabletevent vulkan
    system_zlib system_png system_jpeg system_freetype system_harfbuzz
    system_pcre2 system_doubleconversion system_libb2 zstd jpeg gif glib
    # The Direct2D platform plugin, which the program does not load (Qt's
    # DirectWrite font engine needs only direct2d): 60 files less to build.
    direct2d1_1
    # What the program does not use (the .exe 12 MB instead of 20): documents
    # other than HTML, PDF, animations, pictures, the tray, opening links,
    # undo, FreeType (Windows draws the text), two image formats, the MIME
    # database (the names and icons of file types in Qt's own file dialog,
    # which Windows does not show), processes, shared memory, command lines,
    # the non-Gregorian calendars, style sheets, the graphics view and
    # effects, and the widgets and dialogs the window has none of. The
    # toolbar, menu bar, main window, table view, text edit and input
    # dialog are kept: Qt 6.4.2 was found not to build without them.
    textodfwriter textmarkdownreader textmarkdownwriter pdf movie picture
    systemtrayicon desktopservices undocommand undostack undogroup freetype
    imageformat_ppm imageformat_xbm mimetype_database process sharedmemory
    systemsemaphore commandlineparser jalalicalendar islamiccivilcalendar
    hijricalendar style_stylesheet graphicsview graphicseffect mdiarea
    dockwidget statusbar toolbox calendarwidget datetimeedit textbrowser
    syntaxhighlighter colordialog fontdialog wizard progressdialog
    errormessage listwidget treewidget tablewidget columnview
    datawidgetmapper undoview splashscreen lcdnumber dial keysequenceedit
    fontcombobox commandlinkbutton progressbar
  )
  # No path of this machine in the objects: __FILE__ (assertions, warnings)
  # names Qt's sources from the top of its tree, not from this random work
  # folder in the user's home; a relocatable Qt finds its prefix beside the
  # program instead of carrying the install path; and the mime database is
  # packed as Qt ships it, whether or not xmlstarlet (which minifies it)
  # is installed here.
  local prefix_map="-ffile-prefix-map=$work/src=qtbase-$QT_VERSION"
  prefix_map+=" -ffile-prefix-map=$work/build=qtbase-$QT_VERSION-build"
  configure_args=(
    -G Ninja -S "$work/src" -B "$work/build"
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DFEATURE_optimize_size=ON
    -DCMAKE_C_FLAGS="$prefix_map"
    -DCMAKE_CXX_FLAGS="$prefix_map"
    -DFEATURE_relocatable=ON
    -Dxmlstarlet=
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DBUILD_SHARED_LIBS=OFF
    -DQT_HOST_PATH="$HOST_PREFIX"
    -DQT_HOST_PATH_CMAKE_DIR="$HOST_CMAKE_DIR"
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
  )
  for feature in "${features[@]}"; do
    configure_args+=("-DFEATURE_$feature=OFF")
  done

  step "configuring Qt" cmake "${configure_args[@]}"
  step "building Qt" cmake --build "$work/build" --parallel "$(nproc)"
  # Installed below the temporary folder under the final path, so that the
  # paths Qt records are the final ones; only the rename makes it visible.
  DESTDIR="$work/stage" step "installing Qt" cmake --install "$work/build"

  staged=$work/stage$prefix
  [[ -x $staged/bin/qt-cmake ]] || fail "the installed Qt has no bin/qt-cmake"
  # Qt's own toolchain file loads the one Qt was built with: keep it inside.
  local toolchain=lib/cmake/mingw-w64-toolchain.cmake
  install -m 644 "$work/toolchain.cmake" "$staged/$toolchain"
  sed -i "s|$work/toolchain.cmake|$prefix/$toolchain|g" \
      "$staged/lib/cmake/Qt6/qt.toolchain.cmake"
  if grep -rqs "$work" "$staged/lib/cmake"; then
    fail "the installed Qt still names its build folder"
  fi
  # Which source this Qt is (its .dsc), Qt's licences (the program links Qt
  # statically, so they go with it), and the script that made it.
  cp "$work"/qt6-base_*.dsc "$staged/"
  cp -r "$work/src/LICENSES" "$staged/licenses"
  cp "$work/src/debian/copyright" "$staged/licenses/copyright"
  cp "${BASH_SOURCE[0]}" "$staged/built-by.sh"
  mv -T "$staged" "$prefix"
  local took=$((SECONDS - started))
  echo "Built Qt in $((took / 60)) min $((took % 60)) s" >>"$log"
  echo "Qt for Windows built in $took s" >&2
  echo "$prefix"
}

# On one line: once main has run, bash reads no further in this file, so an
# edit made while Qt builds is never run half-read.
main "$@"; exit
