# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Logout
logged-out = Logged out.
delete = Delete Account
delete-confirm =
    After submitting the deletion request, your account will enter a pending deletion period. Once this period ends, your account will be permanently deleted, and you will no longer be able to log in or recover it. During the pending deletion period, you can cancel the deletion request by logging into your account.
    Are you sure you want to continue?
delete-failed = Failed to delete account.
delete-req-sent = Account deletion request has been submitted.
load-user-failed = Failed to fetch user info.
edit-avatar-success = Avatar updated.
edit-avatar-failed = Failed to update avatar.
uploading-avatar = Uploading avatar...
load-record-failed = Failed to load records.
last-login = Last login: { $time }
badge-admin = Admin
badge-sponsor = Sponsor
name-copied = Name copied.
zuvo-login-cancelled = Zuvo Games login cancelled.
zuvo-transfer = Migrate old account
transfer-prompt = Email of the old account to migrate
transfer-requesting = Requesting migration...
transfer-email-sent = Confirmation email sent. Please click the link in your inbox to complete the migration.
transfer-failed = Failed to request migration.
web-login = Log in on web
web-login-failed = Failed to open web login.
