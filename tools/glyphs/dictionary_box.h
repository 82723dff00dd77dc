// The dictionary being made: where it lives, its password, whether it is
// saved enciphered, and the book of entries the samples add to.
//
// Save merges the glyphs learned since the last save into the file as it is
// then (under its lock, as kelvane-ocr learn does), so what another learner
// added meanwhile stays. A file that does not open (a wrong password, text
// that is no dictionary) is never written over: Save stays off until it
// opens, and glyphs learned meanwhile are added to it once it does (the
// password field's Return key tries again). "Save as…" may still put them
// into another file.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <string>
#include <vector>

#include "glyphs/dictionary_file.h"
#include "glyphs/learning.h"

namespace kelvane::studio {

class DictionaryBox : public QGroupBox {
    Q_OBJECT

  public:
    explicit DictionaryBox(QWidget* parent = nullptr);

    void setPassword(const QString& password);
    // Opens `path` (UTF-8 on disk) with the password field's password; a
    // missing file is a new dictionary. False when it did not open.
    bool Open(const QString& path);

    const glyphs::GlyphBook& book() const { return file_.book; }
    // Adds a sample's glyphs unless what the book holds speaks against their
    // labels; then adds nothing and says why in `refusal`.
    glyphs::GlyphBook::Added Add(const glyphs::LearnedSample& sample, std::string& refusal);

    // To the dictionary's file; asks for one when there is none yet.
    bool Save();
    bool SaveAs();

    bool modified() const { return modified_; }
    // The dictionary file's path; empty for a new dictionary not saved yet.
    QString path() const { return QString::fromStdString(file_.path); }
    // The file's name, or "new dictionary".
    QString displayName() const;

  Q_SIGNALS:
    void bookChanged();
    // The file, its opened state or the modified flag changed.
    void stateChanged();

  private:
    void ChooseAndOpen();
    void RetryOpen();
    bool SaveTo(const QString& path);
    void SetModified(bool modified);
    void UpdateSaveState();
    // Adds the samples learned and not saved yet to the book; those it
    // speaks against now are dropped, and named in the returned lines.
    QStringList AddWaiting();
    QString Describe() const;

    glyphs::DictionaryFile file_;
    // False while file_.path names a file that did not open.
    bool opened_ = true;
    bool modified_ = false;
    // Learned since the file was opened or saved: what Save merges into it,
    // and, while the file does not open, what is added to it once it does.
    std::vector<glyphs::LearnedSample> learned_;

    QLabel* status_;
    QCheckBox* encipher_;
    QLineEdit* password_;
    QPushButton* save_;
    QAction* saveAction_;
};

}  // namespace kelvane::studio
