# The login and registration dialog
login = Login
login-sub = Login to access Tarvo's online features! (Charts, events, multiplayer, etc.)
back-login = Back to Login
register = Register
email = Email
username = Username
password = Password
forget-password = Forgot password?
name-length-req = Username length should be between { $min } and { $max } characters.
name-has-illegal-char = Username contains unallowed characters.
pwd-length-req = Password length should be between { $min } and { $max } characters.
illegal-email = Unallowed email.
action-success = { $action ->
    [login] Logged in.
    [register] Registered successfully.
   *[other] _
}
action-failed = { $action ->
    [login] Failed to log in.
    [register] Failed to register.
   *[other] _
}
email-sent = Please check your inbox for an activation email from Tarvo.
pending-delete-title = Pending deletion request
pending-delete-message = Your account has a pending deletion request. Continue logging in to cancel it?
