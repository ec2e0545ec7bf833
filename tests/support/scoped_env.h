#pragma once

// Environment settings that last for one test, and the private runtime folder
// in which the single-instance lock and socket of a test live, so that no test
// leaves a file in a shared folder or meets another test's instance.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tarnvik::test {

// Sets the environment variable `name` to `value` until it goes out of scope,
// then restores what was there before (or unsets it).
class scoped_env {
public:
    scoped_env(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~scoped_env() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// A folder of this test's own (mode 0700) named by XDG_RUNTIME_DIR while it
// lives, and removed with everything in it afterwards. Its name is short: a
// runtime folder serves only while a socket's path in it stays short enough.
class scoped_runtime_folder {
public:
    scoped_runtime_folder()
        : dir_(QDir::tempPath() + QStringLiteral("/rt-XXXXXX")),
          env_("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path())) {}

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;  // QTemporaryDir creates its folder with mode 0700
    scoped_env env_;
};

// A folder of this test's own named by TMPDIR while it lives, and removed
// with everything in it afterwards. A program the test starts (a death
// test's child, which runs the test again) makes its temporary files and
// folders in it: whichever way that program ends, even where nothing of its
// own is left to remove them, nothing of it stays behind.
class scoped_temp_folder {
public:
    scoped_temp_folder()
        : dir_(QDir::tempPath() + QStringLiteral("/ended-XXXXXX")),
          env_("TMPDIR", QFile::encodeName(dir_.path())) {}

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    scoped_env env_;  // goes before the folder: TMPDIR never names a removed one
};

}  // namespace tarnvik::test
