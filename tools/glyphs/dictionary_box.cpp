#include "dictionary_box.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <utility>

#include "qt_text.h"
#include "status_line.h"

namespace kelvane::studio {

namespace {

QString FormName(bool enciphered) {
    return enciphered ? DictionaryBox::tr("enciphered") : DictionaryBox::tr("plain");
}

}  // namespace

DictionaryBox::DictionaryBox(QWidget* parent) : QGroupBox(tr("Dictionary"), parent) {
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("dictStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    encipher_ = new QCheckBox(tr("&Encipher when saving"));
    encipher_->setObjectName(QStringLiteral("encipherBox"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("passwordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(tr("Return opens the dictionary with it"));
    auto* passwordLabel = new QLabel(tr("&Password:"));
    passwordLabel->setBuddy(password_);

    auto* open = new QPushButton(tr("Open &dictionary…"));
    open->setObjectName(QStringLiteral("openDictButton"));
    save_ = new QPushButton(tr("&Save"));
    save_->setObjectName(QStringLiteral("saveButton"));
    auto* saveAs = new QPushButton(tr("Sa&ve as…"));
    saveAs->setObjectName(QStringLiteral("saveAsButton"));

    saveAction_ = new QAction(this);
    saveAction_->setShortcut(QKeySequence::Save);
    addAction(saveAction_);
    auto* saveAsAction = new QAction(this);
    saveAsAction->setShortcut(QKeySequence::SaveAs);
    addAction(saveAsAction);

    auto* form = new QFormLayout;
    form->addRow(passwordLabel, password_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(save_);
    buttons->addWidget(saveAs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addLayout(form);
    layout->addWidget(encipher_);
    layout->addLayout(buttons);

    connect(open, &QPushButton::clicked, this, &DictionaryBox::ChooseAndOpen);
    connect(save_, &QPushButton::clicked, this, &DictionaryBox::Save);
    connect(saveAction_, &QAction::triggered, this, &DictionaryBox::Save);
    connect(saveAs, &QPushButton::clicked, this, &DictionaryBox::SaveAs);
    connect(saveAsAction, &QAction::triggered, this, &DictionaryBox::SaveAs);
    connect(password_, &QLineEdit::returnPressed, this, &DictionaryBox::RetryOpen);
    ShowStatus(status_, Describe());
}

void DictionaryBox::setPassword(const QString& password) {
    password_->setText(password);
}

bool DictionaryBox::Open(const QString& path) {
    glyphs::DictionaryFile opened;
    std::string error;
    const bool wasOpen = opened_;
    if (!glyphs::OpenDictionaryFile(path.toStdString(), PasswordBytes(password_->text()), opened,
                                    error)) {
        if (wasOpen) learned_.clear();
        file_ = {};
        file_.path = path.toStdString();
        AddWaiting();
        opened_ = false;
        ReportStatus(status_, QString::fromStdString(error));
        SetModified(!learned_.empty());
        UpdateSaveState();
        Q_EMIT bookChanged();
        return false;
    }
    file_ = std::move(opened);
    opened_ = true;
    encipher_->setChecked(file_.enciphered);
    QStringList dropped;
    if (!wasOpen) {
        dropped = AddWaiting();
    } else {
        learned_.clear();
    }
    const bool withWaiting = !learned_.empty();
    QString line = file_.exists ? tr("opened %1").arg(Describe()) : Describe();
    if (!dropped.isEmpty()) line += tr("; not learned: %1").arg(dropped.join(QStringLiteral("; ")));
    ReportStatus(status_, line);
    SetModified(withWaiting);
    UpdateSaveState();
    Q_EMIT bookChanged();
    return true;
}

QStringList DictionaryBox::AddWaiting() {
    QStringList dropped;
    std::vector<glyphs::LearnedSample> kept;
    for (glyphs::LearnedSample& sample : learned_) {
        std::string refusal;
        file_.book.AddSample(sample.glyphs, refusal);
        if (refusal.empty()) {
            kept.push_back(std::move(sample));
        } else {
            dropped << QString::fromStdString(sample.name + ": " + refusal);
        }
    }
    learned_ = std::move(kept);
    return dropped;
}

glyphs::GlyphBook::Added DictionaryBox::Add(const glyphs::LearnedSample& sample,
                                            std::string& refusal) {
    const glyphs::GlyphBook::Added added = file_.book.AddSample(sample.glyphs, refusal);
    if (added.added > 0) {
        learned_.push_back(sample);
        SetModified(true);
        Q_EMIT bookChanged();
    }
    return added;
}

bool DictionaryBox::Save() {
    if (!opened_) return false;
    if (file_.path.empty()) return SaveAs();
    return SaveTo(QString::fromStdString(file_.path));
}

bool DictionaryBox::SaveAs() {
    const QString start =
        file_.path.empty() ? QStringLiteral("pzzk.txt") : QString::fromStdString(file_.path);
    const QString path = QFileDialog::getSaveFileName(this, tr("Save dictionary as"), start,
                                                      tr("Dictionaries (*.txt);;All files (*)"));
    return !path.isEmpty() && SaveTo(path);
}

bool DictionaryBox::SaveTo(const QString& path) {
    const bool encipher = encipher_->isChecked();
    const std::string password = PasswordBytes(password_->text());
    if (encipher && password.empty()) {
        ReportStatus(status_, tr("not saved: enciphering needs a password"));
        return false;
    }
    std::string error;
    QStringList dropped;
    if (path.toStdString() == file_.path) {
        // Into the file as it is now: what others learned meanwhile stays.
        glyphs::DictionaryMerge merge;
        if (!glyphs::MergeIntoDictionaryFile(file_.path, password, encipher, learned_, merge,
                                             error)) {
            ReportStatus(status_, QString::fromStdString(error));
            return false;
        }
        // Saving a new dictionary makes its file, empty or not.
        if (!merge.file.exists && !glyphs::SaveDictionaryFile(merge.file, error)) {
            ReportStatus(status_, QString::fromStdString(error));
            return false;
        }
        merge.file.exists = true;
        const bool grew = merge.file.book.EntryCount() != file_.book.EntryCount();
        file_ = std::move(merge.file);
        if (grew) Q_EMIT bookChanged();
        // What another learner added meanwhile may speak against a sample.
        for (const std::string& refusal : merge.refusals) {
            dropped << QString::fromStdString(refusal);
        }
    } else {
        glyphs::DictionaryFile target;
        target.path = path.toStdString();
        target.password = password;
        target.enciphered = encipher;
        target.exists = true;
        target.book = file_.book;
        if (!glyphs::SaveDictionaryFile(target, error)) {
            ReportStatus(status_, QString::fromStdString(error));
            return false;
        }
        file_ = std::move(target);
    }
    opened_ = true;
    learned_.clear();
    QString line = tr("saved %1").arg(Describe());
    if (!dropped.isEmpty()) line += tr("; not learned: %1").arg(dropped.join(QStringLiteral("; ")));
    ReportStatus(status_, line);
    SetModified(false);
    UpdateSaveState();
    return true;
}

QString DictionaryBox::displayName() const {
    return file_.path.empty() ? tr("new dictionary")
                              : QFileInfo(QString::fromStdString(file_.path)).fileName();
}

void DictionaryBox::ChooseAndOpen() {
    if (modified_ &&
        QMessageBox::question(this, tr("Glyph studio"),
                              tr("The glyphs learned since the last save are not saved. Open "
                                 "another dictionary all the same?"),
                              QMessageBox::Open | QMessageBox::Cancel) != QMessageBox::Open) {
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, tr("Open dictionary"),
                                                      QString::fromStdString(file_.path),
                                                      tr("Dictionaries (*.txt);;All files (*)"));
    if (!path.isEmpty()) Open(path);
}

void DictionaryBox::RetryOpen() {
    if (!opened_ && !file_.path.empty()) Open(QString::fromStdString(file_.path));
}

void DictionaryBox::SetModified(bool modified) {
    modified_ = modified;
    Q_EMIT stateChanged();
}

void DictionaryBox::UpdateSaveState() {
    save_->setEnabled(opened_);
    saveAction_->setEnabled(opened_);
    Q_EMIT stateChanged();
}

QString DictionaryBox::Describe() const {
    if (file_.path.empty()) return tr("new dictionary: Save asks where to keep it");
    const QString path = QString::fromStdString(file_.path);
    if (!file_.exists) {
        return tr("new dictionary %1, made %2 when saved").arg(path, FormName(file_.enciphered));
    }
    return tr("%1 (%2 entries, %3)")
        .arg(path)
        .arg(file_.book.EntryCount())
        .arg(FormName(file_.enciphered));
}

}  // namespace kelvane::studio
