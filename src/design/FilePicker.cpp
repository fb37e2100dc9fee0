#include "design/FilePicker.h"

#include "design/Palette.h"
#include "design/components/FocusReturn.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

namespace {

// Where the desktop has no file chooser of its own, Qt's dialog shows: in
// the application's colours, light or dark, rather than the toolkit's grey.
void lookLikeTheApplication(QFileDialog& dialog)
{
    using namespace Palette;
    QPalette colours = dialog.palette();
    const auto set = [&colours](QPalette::ColorRole role, const ColorToken& token) {
        colours.setColor(role, token.color());
    };
    set(QPalette::Window, bgApp);
    set(QPalette::WindowText, textPrimary);
    set(QPalette::Base, surfaceCard);
    set(QPalette::AlternateBase, surfaceSubtle);
    set(QPalette::Text, textPrimary);
    set(QPalette::PlaceholderText, textTertiary);
    set(QPalette::Button, surfaceCard);
    set(QPalette::ButtonText, textPrimary);
    set(QPalette::Highlight, brand);
    set(QPalette::HighlightedText, white);
    set(QPalette::ToolTipBase, surfaceCard);
    set(QPalette::ToolTipText, textPrimary);
    set(QPalette::Link, textLink);
    set(QPalette::Light, surfaceCard);
    set(QPalette::Midlight, surfaceSunken);
    set(QPalette::Mid, borderStrong);
    set(QPalette::Dark, borderStrong);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, textTertiary.color());
    dialog.setPalette(colours);
}

// The detail view's column titles whole, however long in the language.
void fitColumnTitles(QFileDialog& dialog)
{
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        for (int section = 0; section < header->count(); ++section)
            header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
    }
}

// A folder to start in: the one given when it is a real path, else home,
// never the folder the application was started from.
QString startFolder(const QString& path)
{
    if (!path.isEmpty() && QFileInfo(path).isAbsolute())
        return QFileInfo(path).absolutePath();
    return QDir::homePath();
}

class DialogFilePicker final : public FilePicker
{
public:
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        const FocusReturn focus;
        QFileDialog dialog(parent, title, QDir::homePath(), filter);
        dialog.setObjectName(QStringLiteral("openDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        lookLikeTheApplication(dialog);
        fitColumnTitles(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                     const QString& filter) override
    {
        const FocusReturn focus;
        const QFileInfo suggested(suggestedPath);
        QFileDialog dialog(parent, title, startFolder(suggestedPath), filter);
        dialog.setObjectName(QStringLiteral("saveDialog"));
        lookLikeTheApplication(dialog);
        fitColumnTitles(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(suggested.fileName());
        // The dialog adds the extension itself, before it asks whether to
        // replace a file, so the question is about the file really written.
        dialog.setDefaultSuffix(FilePicker::suffixOf(filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

FilePicker* installed = nullptr;

} // namespace

QString FilePicker::suffixOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\(\*\.([^\s)*?]+)[\s)])"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

FilePicker& FilePicker::instance()
{
    return installed ? *installed : dialogs();
}

FilePicker& FilePicker::dialogs()
{
    static DialogFilePicker picker;
    return picker;
}

void FilePicker::setInstance(FilePicker* picker)
{
    installed = picker;
}
