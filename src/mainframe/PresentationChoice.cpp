#include "mainframe/PresentationChoice.h"

#include <memory>

#include "meeting/PresentationItem.h"

namespace {

// The entry's client object: the container deletes it with the entry, so the
// presentation goes with it.
class PresentationData : public wxClientData {
public:
    explicit PresentationData(PresentationItem* item) : item_(item) {}
    PresentationItem* Get() const { return item_.get(); }

private:
    std::unique_ptr<PresentationItem> item_;
};

}  // namespace

int PresentationChoice::AddPresentation(const wxString& label, PresentationItem* item)
{
    return Append(label, new PresentationData(item));
}

PresentationItem* PresentationChoice::GetPresentation(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return nullptr;
    auto* data = static_cast<PresentationData*>(GetClientObject(index));
    return data ? data->Get() : nullptr;
}
