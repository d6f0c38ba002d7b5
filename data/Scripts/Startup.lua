-- Runs at the end of start-up and again after every restart.
D.Mes("Base Zorblins: engine started")
