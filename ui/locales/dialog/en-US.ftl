# Texts of the modal dialog.

notice = Notice
ok = OK
error = Error
error-copy = Copy Error
error-copied = Copied
