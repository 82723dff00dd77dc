// Names proposed for the lines of text on a picture, for the studio's
// "Label this picture": the labelling of tools/label where the build has it
// (Linux), nothing elsewhere. Nothing is learned here.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/capture_buffer.h"
#include "glyphs/learning.h"

namespace kelvane::studio {

struct ProposedName {
    glyphs::Area box;
    QString place;    // "shop", "level", "item"
    QString colour;   // the place's colour description
    QString name;     // empty when none was chosen
    QString refusal;  // why, then
};

class NameProposer {
  public:
    NameProposer();
    ~NameProposer();
    NameProposer(const NameProposer&) = delete;
    NameProposer& operator=(const NameProposer&) = delete;

    // Whether this build can propose names at all.
    static bool Available();

    // Every line of text in the places the overlay reads, each with a name
    // of the run folder `namesFolder` (its champions, items and levels) or,
    // when it is no run folder, of `names`. False, with a one-line reason,
    // when no name can be proposed (no recogniser, no names).
    bool Propose(const engine::CaptureBuffer& picture, const QString& namesFolder,
                 const QStringList& names, std::vector<ProposedName>& proposals, QString& error);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelvane::studio
