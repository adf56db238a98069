// Tests of what the program sets up before building its window, in a
// process of their own: what a first paint loads depends on what the
// process has done before it.

#include <link.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "ui/Unit1.h"
#include "ui/application_setup.h"

namespace {

// The shared objects the process has mapped, by real path.
QSet<QString> LoadedLibraries() {
  QSet<QString> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const QString name = QString::fromLocal8Bit(info->dlpi_name);
        if (!name.isEmpty()) {
          static_cast<QSet<QString>*>(data)->insert(
              QFileInfo(name).canonicalFilePath());
        }
        return 0;
      },
      &paths);
  return paths;
}

// The image-format plugins that Qt finds, by real path.
QStringList InstalledImagePlugins() {
  QStringList plugins;
  for (const QString& path : QCoreApplication::libraryPaths()) {
    const QDir folder(path + "/imageformats");
    for (const QFileInfo& file : folder.entryInfoList({"*.so"}, QDir::Files)) {
      plugins << file.canonicalFilePath();
    }
  }
  return plugins;
}

}  // namespace

class TestApplicationSetup : public QObject {
  Q_OBJECT

 private slots:
  void firstPaintLoadsNoLibrary();
  void groupBoxFrameComesFromTheCache();
  void dialogsLeaveNoSettings();
};

void TestApplicationSetup::firstPaintLoadsNoLibrary() {
  quillon::LoadImagePluginsInBackground();
  QThreadPool::globalInstance()->waitForDone();
  const QSet<QString> loaded = LoadedLibraries();
  for (const QString& plugin : InstalledImagePlugins()) {
    QVERIFY2(loaded.contains(plugin), qPrintable("the image-format plugin " +
                                                 plugin + " was not loaded"));
  }

  quillon::TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.repaint();
  const QSet<QString> added = LoadedLibraries() - loaded;
  QVERIFY2(added.isEmpty(),
           qPrintable("building, showing and painting the window loaded " +
                      QStringList(added.begin(), added.end()).join(", ")));
}

void TestApplicationSetup::groupBoxFrameComesFromTheCache() {
  const QString path(
      ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
  QPixmapCache::clear();
  quillon::SetUpApplication();
  quillon::CacheFirstPaintPictures();
  // A pixmap's cache key grows with every image decoded or made: one
  // decoded now, when the style loads the frame, would be newer than this.
  const QPixmap marker(1, 1);
  const QPixmap frame(path);
  QVERIFY2(!frame.isNull(), "the style's group box frame was not loaded");
  QVERIFY2(frame.cacheKey() < marker.cacheKey(),
           "the style's load decoded the frame again, missing the one cached");
  QVERIFY2(frame.toImage() == QPixmap::fromImage(QImage(path)).toImage(),
           "the cached frame's pixels are not those Qt decodes");
  QThreadPool::globalInstance()->waitForDone();
}

void TestApplicationSetup::dialogsLeaveNoSettings() {
  // A home of its own, as the settings' places derive from it.
  QTemporaryDir home;
  QVERIFY(home.isValid());
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share"));
  quillon::SetUpApplication();
  for (const QFileDialog::AcceptMode mode :
       {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setDirectory(QDir::tempPath());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.reject();
  }
  QStringList left;
  for (QDirIterator it(home.path(),
                       QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    left << it.next();
  }
  QVERIFY2(left.isEmpty(), qPrintable("left in the home: " + left.join(", ")));
}

QTEST_MAIN(TestApplicationSetup)
#include "application_setup_test.moc"
