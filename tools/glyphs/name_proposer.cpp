#include "name_proposer.h"

#include "label/labelling.h"
#include "text/gbk.h"

namespace kelvane::studio {

struct NameProposer::State {
    std::unique_ptr<label::LineReader> reader;  // loaded on first use
};

NameProposer::NameProposer() : state_(std::make_unique<State>()) {}
NameProposer::~NameProposer() = default;

bool NameProposer::Available() {
    return true;
}

bool NameProposer::Propose(const engine::CaptureBuffer& picture, const QString& namesFolder,
                           const QStringList& names, std::vector<ProposedName>& proposals,
                           QString& error) {
    proposals.clear();
    label::Roster roster;
    std::string why;
    if (namesFolder.isEmpty() || !label::LoadRoster(namesFolder.toStdString(), roster, why)) {
        roster = {};
        for (const QString& name : names) {
            const std::string utf8 = name.toStdString();
            std::string gbk;
            if (text::Utf8ToGbk(utf8, gbk))
                roster.names.push_back({utf8, gbk, label::NameKind::kAny});
        }
    }
    if (roster.names.empty()) {
        error = QStringLiteral("no names to propose: choose a run folder with Names from…");
        return false;
    }
    if (!state_->reader) state_->reader = std::make_unique<label::LineReader>();
    if (!state_->reader->Ready()) {
        error = QString::fromStdString(state_->reader->Error());
        return false;
    }
    for (const label::Proposal& proposal :
         label::LabelPicture(*state_->reader, picture, label::AllPlaces(), roster)) {
        proposals.push_back(
            {proposal.box, QString::fromLatin1(proposal.place),
             QString::fromLatin1(proposal.colour.c_str()),
             proposal.name ? QString::fromStdString(proposal.name->utf8) : QString(),
             QString::fromStdString(proposal.refusal)});
    }
    return true;
}

}  // namespace kelvane::studio
