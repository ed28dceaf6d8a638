greeting = Bonjour
welcome = Bienvenue, { $user } !
