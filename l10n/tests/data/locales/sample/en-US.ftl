# general
greeting = Hello
only-en = English only
welcome = Welcome, { $user }!
action = { $action ->
    [play] Play the chart
    [edit] Edit the chart
   *[other] Do something
}
notice =
    First line
      indented line
    { greeting } again
