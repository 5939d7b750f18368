#include "platform/settings.h"

#include <QSettings>

namespace corvale {

Settings::Settings(std::function<void(const std::string&)> report)
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("corvale"),
                                            QStringLiteral("corvale"))),
      report_(std::move(report)) {
  if (settings_->status() != QSettings::NoError) {
    readable_ = false;
    Report("could not be read");
  }
}

Settings::~Settings() = default;

std::string Settings::Path() const { return settings_->fileName().toStdString(); }

void Settings::Report(const std::string& what) {
  if (reported_ || !report_) return;
  reported_ = true;
  report_("the settings file " + Path() + " " + what);
}

bool Settings::Flag(const char* key, bool otherwise) {
  if (!readable_) return otherwise;
  const QVariant value = settings_->value(QString::fromLatin1(key));
  return value.isValid() ? value.toBool() : otherwise;
}

bool Settings::SetFlag(const char* key, bool value) {
  settings_->setValue(QString::fromLatin1(key), value);
  settings_->sync();
  if (settings_->status() == QSettings::NoError) return true;
  Report("could not be written");
  return false;
}

}  // namespace corvale
