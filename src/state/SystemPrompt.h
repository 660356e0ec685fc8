#pragma once

// The notices, confirmations and the busy overlay shown over every screen, as the
// scripts reach them ("systemPrompts"). Its operations come with the prompt itself.
class SystemPrompt {
public:
    virtual ~SystemPrompt() = default;
};
