#pragma once

// The asset updater, standing in until the asset update arrives: the application
// object owns one and publishes it to the scripts; it holds nothing yet.
class UpdateManager {
public:
    UpdateManager() = default;
    virtual ~UpdateManager() = default;
};
