# Texts of the engine's UI toolkit.

input = Input
input-msg = Please input text.
input-hint = Input text.
cancel = Cancel
confirm = Confirm
read-file-failed = Failed to read file.
pasted = Pasted from clipboard.
audio-backend-init-failed = Failed to initialize audio backend, running in silent mode.
