#pragma once
// Helpers shared by the window tests: a window on a private resource folder
// with scripted dialogs, and typed access to its named controls.

#include "tests/client/ScriptedDialogs.hpp"

#include "client/MainWindow.hpp"
#include "client/RichText.hpp"
#include "client/convert/Converter.hpp"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct WindowFixture {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<client::Form1> window;

    WindowFixture()
        : window(std::make_unique<client::Form1>(dialogs, folder.path()))
    {
    }

    template <typename T> T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }

    QPlainTextEdit* input() const { return window->inputPane(); }
    QPlainTextEdit* output() const { return window->outputPane(); }
    QString outputText() const { return client::paneText(output()); }

    /// Chooses the list item whose data is value.
    template <typename T> void choose(const char* list, T value) const
    {
        QComboBox* box = control<QComboBox>(list);
        box->setCurrentIndex(box->findData(QVariant::fromValue(value)));
    }
};

/// The Debian FAQ in Chinese: 80,000 characters of prose mixed with commands
/// and addresses.
inline const QString& faqText()
{
    static const QString text = [] {
        QFile file(QStringLiteral(MARVISTEN_SOURCE_DIR "/bench/data/debian-faq-zh-cn.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the FAQ text");
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

/// What the output pane must hold for input under options: the conversion
/// engine's own path from input text to output text.
inline QString expectedOutput(const QString& input, const convert::ConvertOptions& options)
{
    static const convert::DictionaryTables tables = convert::DictionaryTables::loadEmbedded();
    static const convert::Converter converter(tables);
    convert::ConversionState state;
    return QString::fromStdU16String(convert::convertInput(converter, state, input.toStdU16String(), options));
}
