#pragma once

#include "Kestrel/src/common/IBase.h"

class DataCenter;
class IDatabaseObject;

// A reader of game-design tables that hands each finished record to its data centre,
// through a listener that may decide whether the record is kept.
class IDataSource : public virtual kestrel::IBase {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // True: the record joins the data centre's records.
        virtual bool onRecordLoaded(IDatabaseObject& record) = 0;
    };

    explicit IDataSource(DataCenter* center) : center_(center) {}
    ~IDataSource() override = default;

    void setListener(Listener* listener) { listener_ = listener; }
    Listener* listener() const { return listener_; }

protected:
    DataCenter* center_;
    Listener* listener_ = nullptr;
};
